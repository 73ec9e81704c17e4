// The table controller through the real table scene and physics: level
// start, strikes that roll, pocket, come to rest and are closed, the
// evaluation rules, zoom, and the keyboard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/SceneIds.h"
#include "table/Ball.h"
#include "table/Pocket.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "table/screens/LevelInfoPanel.h"
#include "table/screens/MessagePopup.h"
#include "table/screens/ScoreDisplay.h"
#include "table/screens/VideoOfferWindow.h"
#include "support/GameReset.h"
#include "support/Harness.h"
#include "table/TableController.h"

using platform::Key;
using platform::Vec2;
using platform::Vec3;

namespace {

// Counts the star steps the controller asks of the score display.
struct StarSpy {
    platform::GameObject* gameObject = nullptr;
    int* n = nullptr;
    void randomStar() { ++*n; }
    static constexpr auto operations = platform::ops(
        "randomStar", &StarSpy::randomStar);
};

class Table : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();

    void SetUp() override {
        platform::random::seed(7);
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
    }
    // Down this frame, up the next (the input takes one change per key and frame).
    void press(Key k) {
        h.pressKey(k);
        h.step(2);
    }
    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    platform::GameObject& ball(int i) {
        return *h.scene().find(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i));
    }
    // Until the level is playable (closeLoading ran).
    void toPlay() { ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5)); }
    // Strikes at the angle with the power and steps until the shot is closed.
    bool shoot(float angle, float power, float maxSeconds = 20) {
        logic().myCue->setAngle(angle);
        logic().setShoot(power);
        return h.runUntil([&] { return !b.holds.onShoot; }, maxSeconds);
    }
};

TEST_F(Table, StartRacksTheBallsAndOpensLevelOneAfterTheLoading) {
    EXPECT_TRUE(b.holds.onPause);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ball(i).position().xy(), TableController::kRack[static_cast<size_t>(i)]);
    toPlay();
    EXPECT_EQ(b.game.numLevel, 1);
    EXPECT_EQ(b.game.numBlackBall, 3);
    EXPECT_EQ(b.level.numActiveBall, 6);
    EXPECT_FALSE(h.scene().find("stolColliders")->activeSelf());
    EXPECT_TRUE(h.scene().find("touchColliders")->activeSelf());
    EXPECT_FLOAT_EQ(logic().myCue->angle(), 90);
    auto r = h.scene().find("lunka_1target")->get<platform::Collider>()->getRadius();
    EXPECT_FLOAT_EQ(r, static_cast<float>(b.levels.targetRadius[1]));
}

TEST_F(Table, ABreakRollsCollidesComesToRestAndIsClosed) {
    toPlay();
    ASSERT_TRUE(shoot(90, 5));
    EXPECT_GT(b.level.numBlackBallContact, 0);
    EXPECT_EQ(b.level.numShoot, 1);
    EXPECT_FALSE(b.holds.onShoot);
    EXPECT_TRUE(logic().myCue->activeSelf());
    EXPECT_EQ(logic().myCue->position().xy(), ball(0).position().xy());
    int moved = 0;
    for (int i = 1; i <= 6; ++i)
        if (!(ball(i).position().xy() == TableController::kRack[static_cast<size_t>(i)])) ++moved;
    EXPECT_GT(moved, 0);
}

TEST_F(Table, AfterAShotTheTableComesToRestSoTheLoopCanSleep) {
    // Anything that keeps the engine awake at a still table (an endless
    // animation, a waiting sequence, a body that never sleeps) costs a
    // player's battery while nothing moves.
    toPlay();
    ASSERT_TRUE(shoot(90, 5));
    EXPECT_TRUE(h.runUntil([&] { return h.engine().restFor() > 0; }, 8)) << "the table never came to rest";
}

TEST_F(Table, AFoulOnTheFirstShotCostsABallAndKeepsTheRackAsTheFirstShot) {
    toPlay();
    // Straight down, away from the rack: no white ball is touched.
    ASSERT_TRUE(shoot(270, 2));
    EXPECT_EQ(b.game.numBlackBall, 2);
    EXPECT_EQ(b.level.numShoot, 0) << "the rack still stands: the next shot is the first again";
    EXPECT_TRUE(platform::log::contains("небыло удара"));
    // The black ball is back on its point at once; the cue follows 0.5 s later, at 90 degrees.
    EXPECT_EQ(ball(0).position().xy(), TableController::kRack[0]);
    EXPECT_FALSE(logic().myCue->activeSelf());
    h.run(0.45f);
    EXPECT_FALSE(logic().myCue->activeSelf());
    h.run(0.1f);
    EXPECT_TRUE(logic().myCue->activeSelf());
    EXPECT_FLOAT_EQ(logic().myCue->angle(), 90);
}

TEST_F(Table, ABlackBallLostSkipsTheStarStepOfThatEvaluation) {
    toPlay();
    int randomStars = 0;
    auto& spyObj = h.scene().create("spyUIX");
    spyObj.add<StarSpy>().n = &randomStars;
    logic().scoreDisplay = &spyObj;
    ASSERT_TRUE(shoot(270, 2));  // foul
    EXPECT_EQ(randomStars, 0);
    h.run(1.0f);
    ASSERT_TRUE(shoot(90, 5));  // a real break
    EXPECT_EQ(randomStars, 1);
}

TEST_F(Table, TheBlackBallCounterBeatsRedAfterAFoulAndNotAfterABreak) {
    toPlay();
    auto& display = *h.scene().find("myUIX")->get<ScoreDisplay>();
    auto watch = [&](float seconds) { return h.runUntil([&] { return display.lostPulse > 0; }, seconds); };
    const int before = b.game.numBlackBall;
    ASSERT_TRUE(shoot(90, 5));  // a real break
    ASSERT_EQ(b.game.numBlackBall, before);
    EXPECT_FALSE(watch(1.0f));
    ASSERT_TRUE(shoot(270, 2));  // foul
    EXPECT_EQ(b.game.numBlackBall, before - 1);
    EXPECT_TRUE(watch(1.0f));
}

TEST_F(Table, ASpaceShotIsStruckWithPowerFiveClosedAndJudged) {
    toPlay();
    press(Key::Space);
    EXPECT_TRUE(b.holds.onShoot);
    EXPECT_TRUE(b.holds.onPower);
    EXPECT_EQ(b.level.numShoot, 1);
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 20));
    EXPECT_FALSE(b.holds.onPower);
    EXPECT_EQ(b.game.numBlackBall, 3) << "the break touched the rack";
}

TEST_F(Table, KeysTurnTheCueSetThePowerAndAreDeadDuringAShot) {
    toPlay();
    h.holdKey(Key::Left, true);
    h.step(10);
    h.holdKey(Key::Left, false);
    h.step();
    EXPECT_NEAR(logic().myCue->angle(), 96, 1e-3);
    h.holdKey(Key::Down, true);
    h.step(2);
    h.holdKey(Key::Down, false);
    h.step();
    EXPECT_NEAR(logic().myCue->angle(), 90, 1e-3);
    press(Key::Keypad3);
    EXPECT_EQ(logic().shootPower, 3);
    press(Key::Space);
    ASSERT_TRUE(b.holds.onShoot);
    press(Key::Keypad9);
    EXPECT_EQ(logic().shootPower, 3);
    press(Key::Space);
    EXPECT_EQ(b.level.numShoot, 1);
}

TEST_F(Table, EscapePausesOnlyAtRestAndTogglesBack) {
    toPlay();
    logic().setShoot(5);
    h.step(5);
    press(Key::Escape);
    EXPECT_FALSE(b.holds.onPause) << "balls roll: no pause";
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 20));
    h.run(0.5f);
    press(Key::Escape);
    EXPECT_TRUE(b.holds.onPause);
    EXPECT_EQ(h.engine().timeScale, 0);
    press(Key::Escape);
    EXPECT_FALSE(b.holds.onPause);
    EXPECT_EQ(h.engine().timeScale, 1);
    b.game.onWin = true;
    press(Key::Escape);
    EXPECT_FALSE(b.holds.onPause) << "no pause after the game was won";
}

TEST_F(Table, TheRestTestWaitsForTheCaptureClipAndTheScoreEffect) {
    toPlay();
    b.holds.onShoot = true;
    ball(2).get<Ball>()->onTriggerEnter(*h.scene().find("lunka_4")->get<platform::Collider>());
    ASSERT_TRUE(b.holds.onEffectScore);
    auto& pocketPart = *h.scene().find("luza_4")->get<Pocket>();
    ASSERT_TRUE(h.runUntil([&] { return ball(2).get<platform::Body>()->isSleeping(); }, 2));
    if (pocketPart.isAnimated()) {
        EXPECT_FALSE(logic().changeStop()) << "the clip still plays";
    }
    ASSERT_TRUE(h.runUntil([&] { return !pocketPart.isAnimated(); }, 2));
    // The score effect starts when the clip has ended and holds the shot until it ends.
    int openFrames = 0;
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot || (++openFrames, false); }, 5));
    EXPECT_GT(openFrames, 0);
    EXPECT_FALSE(b.holds.onEffectScore);
    EXPECT_GT(b.game.myScore, 0);
}

TEST(TableZoom, FollowsTheScreenShape) {
    struct Case {
        int w, hgt;
        float zoom;
    } cases[] = {{1080, 1920, 0.85f}, {768, 1024, 1.03f}, {1000, 1000, 0.98f}, {1920, 1080, 0.98f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(TableController::sizeFactorFor(c.w, c.hgt), c.zoom) << c.w << "x" << c.hgt;
}

// The closing sequence's rules, driven with a shot that is already at rest.
class Evaluation : public Table {
protected:
    void SetUp() override {
        Table::SetUp();
        toPlay();
    }
    // Closes a shot that pocketed `pocketed` balls with the given contact marker.
    void close(int pocketed, bool contact = true) {
        b.holds.onShoot = true;
        b.level.numDoubleShoot = pocketed;
        b.level.numBlackBallContact = contact ? 10 : 0;
        logic().outcome.blackLost = false;
        logic().pauseChanged = false;
        logic().closeShot();
    }
};

TEST_F(Evaluation, MultiBallBonusAndTheDoubleMultiplier) {
    b.settings.isDiff = 0;
    b.game.numLevel = 3;
    b.levels.gameType[3] = 1;
    b.levels.priceBall[3] = 18;
    b.levels.maxBonus[3] = 4;
    b.game.xBonus = 1;
    int before = b.game.myScore;
    close(2);
    EXPECT_EQ(b.game.myScore - before, 46);
    EXPECT_EQ(b.game.myScoreStat, 46);
    EXPECT_EQ(b.game.xBonus, 3);
    EXPECT_EQ(b.game.numDouble, 2);
    close(2);
    EXPECT_EQ(b.game.xBonus, 4) << "capped at the level's maximum";
    close(0);
    EXPECT_EQ(b.game.xBonus, 1) << "an empty shot resets the multiplier";
    // A single ball adds no bonus; on a Target level the multiplier is left alone.
    b.levels.gameType[3] = 2;
    b.game.xBonus = 2;
    before = b.game.myScore;
    close(1);
    EXPECT_EQ(b.game.myScore, before);
    EXPECT_EQ(b.game.xBonus, 2);
}

TEST_F(Evaluation, FoulsCostABlackBallAndTheLastOneEndsTheGame) {
    close(0, false);
    EXPECT_EQ(b.game.numBlackBall, 2);
    EXPECT_FALSE(b.holds.onPause);
    b.game.numBlackBall = 1;
    close(0, false);
    EXPECT_EQ(b.game.numBlackBall, 0);
    EXPECT_TRUE(b.holds.onPause) << "game over";
}

TEST_F(Evaluation, SpareBallsAtTheScoreThresholds) {
    b.game.numBlackBall = 1;
    logic().lastScore = 1400;
    b.game.myScore = 2600;
    close(0);
    EXPECT_EQ(b.game.numBlackBall, 3) << "1400 to 2600 crosses both";
    logic().lastScore = 1400;
    b.game.myScore = 1600;
    close(0);
    EXPECT_EQ(b.game.numBlackBall, 3) << "three held: nothing granted";
    EXPECT_EQ(logic().lastScore, 1600);
}

TEST_F(Evaluation, GameOverWithNoScoreLeavesForTheMenu) {
    b.game.myScore = 0;
    b.game.numBlackBall = 1;
    close(0, false);
    ASSERT_TRUE(b.holds.onPause);
    logic().setGameOver();
    EXPECT_EQ(b.run.onSaveTop, "onload");
    EXPECT_FALSE(b.game.onSave);
    h.run(0.6f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
}

TEST_F(Evaluation, GameOverWithAScoreAboveTheListGoesToTheTopList) {
    b.game.myScore = 300;
    b.game.myScoreStat = 120;
    b.top.score20 = 100;
    h.writeFile(b.names.fileCont, "snapshot");
    logic().setGameOver();
    EXPECT_EQ(b.run.onSaveTop, "onsave");
    EXPECT_TRUE(b.game.onSave);
    EXPECT_EQ((*b.game.levelStat)[1], 120);
    EXPECT_EQ(h.readFile(b.names.fileCont), "0\n");
    logic().setEnds();  // a second end does nothing
    h.run(0.6f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kTable);
    EXPECT_TRUE(h.scene().find(logic().gameOverObj->name)->activeSelf());
}

}  // namespace

namespace {

TEST(TableLabels, TheInfoLabelsColliderLiesUnderItAndATapOnItOpensThePanel) {
    support::Harness h;
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    ASSERT_TRUE(logic.infoText && logic.infoTextCollider);
    platform::Vec2 label = platform::view::screenPositionOf(*logic.infoText);
    platform::Vec2 collider = platform::view::screenPositionOf(*logic.infoTextCollider);
    EXPECT_NEAR(collider.x, label.x, 1);
    EXPECT_NEAR(collider.y, label.y, 1) << "placed through the camera after its zoom is set";

    ASSERT_TRUE(h.runUntil([] { return !GameRecord::get().holds.onPause; }, 5));
    h.run(1.0f);
    h.touchDown(label.x, label.y);
    h.step();
    h.touchUp(label.x, label.y);
    h.step(3);
    auto info = logic.levelInfo->get<LevelInfoPanel>();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isOn);
}

// ---- While a level loads, and after the game has ended ---------------------

class Loading : public Table {
protected:
    bool coverUp() { return logic().myLoading->activeSelf(); }
    // Escape twice (a pause and a resume if it worked) and then Space.
    void pauseResumeStrike() {
        press(Key::Escape);
        EXPECT_EQ(h.engine().timeScale, 1) << "no pause while the level loads";
        EXPECT_FALSE(logic().pauseMenu->activeSelf());
        press(Key::Escape);
        press(Key::Space);
        EXPECT_FALSE(b.holds.onShoot) << "no strike while the level loads";
        EXPECT_EQ(b.level.numShoot, 0);
        float angle = logic().myCue->angle();
        touchTurnLeft();
        EXPECT_FLOAT_EQ(logic().myCue->angle(), angle) << "touches are dead as well";
    }
    void touchTurnLeft() {
        auto p = platform::view::screenPositionOf(*h.scene().find("turnLeft"));
        h.touchDown(p.x, p.y);
        h.step();
        h.touchUp(p.x, p.y);
        h.step();
    }
    // Leaves a game at level 2 with the balls racked and `blackBalls` left.
    void continueGame(int blackBalls) {
        b.game.onContinue = true;
        b.game.numLevel = 2;
        b.game.numBlackBall = blackBalls;
        b.game.myScore = 120;
        for (size_t i = 0; i < 7; ++i)
            b.snapshot.ballArrayPos[i] = {TableController::kRack[i].x, TableController::kRack[i].y};
        b.saveGame();
        h.engine().loadSceneNow(game::scene::kTable);
        start = h.engine().time();
    }
    double since() { return h.engine().time() - start; }
    double start = 0;
};

TEST_F(Loading, KeysAndTouchesDoNothingUntilTheCoverLiftsAtTheUsualTime) {
    h.run(0.5f);  // before setLoad
    pauseResumeStrike();
    h.run(2.5f - static_cast<float>(h.engine().time()));  // between setLoad and closeLoading
    pauseResumeStrike();
    EXPECT_TRUE(coverUp());
    ASSERT_TRUE(h.runUntil([&] { return !coverUp(); }, 1));
    EXPECT_NEAR(h.engine().time(), 3.0, 0.05) << "the cover lifts when it always does";
    EXPECT_FALSE(b.holds.onPause);
    touchTurnLeft();
    EXPECT_NEAR(logic().myCue->angle(), 90.6f, 1e-3) << "and then the table plays";
    press(Key::Space);
    EXPECT_TRUE(b.holds.onShoot);
}

TEST_F(Loading, TheNextLevelsStartIsAsDeaf) {
    toPlay();
    b.game.numLevel = 3;
    logic().nextLevel();
    ASSERT_TRUE(b.holds.onPause);
    h.run(0.8f);  // the racked balls have fallen asleep: the table is at rest
    ASSERT_TRUE(b.holds.onPause);
    pauseResumeStrike();
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause; }, 0.3f));
    EXPECT_EQ(b.game.numLevel, 4);
    press(Key::Escape);
    EXPECT_TRUE(b.holds.onPause) << "once it is playable the pause works again";
}

TEST_F(Loading, AContinuedGameLoadsWithItsCushionsAndCueUntouchedByKeys) {
    continueGame(2);
    h.run(0.5f);
    pauseResumeStrike();
    ASSERT_TRUE(h.runUntil([&] { return !coverUp(); }, 3));
    EXPECT_NEAR(since(), 3.0, 0.05);
    EXPECT_FALSE(b.holds.onPause);
    EXPECT_EQ(b.game.numLevel, 2);
    EXPECT_FALSE(h.scene().find("stolColliders")->activeSelf());
    EXPECT_TRUE(logic().myCue->activeSelf());
}

TEST_F(Loading, AContinuedLevelStartNeverPutsTheCueBackUnderARunningShot) {
    continueGame(2);
    h.run(1.9f);
    logic().setShoot(5);  // however a shot came to run
    ASSERT_TRUE(b.holds.onShoot);
    h.run(0.2f);          // setLoad and its level start
    EXPECT_TRUE(b.holds.onShoot);
    EXPECT_TRUE(h.scene().find("stolColliders")->activeSelf()) << "the cushions stay on under rolling balls";
    EXPECT_FALSE(logic().myCue->activeSelf());
}

TEST_F(Loading, AGameThatEndsAtItsLevelStartStaysFrozen) {
    continueGame(0);
    ASSERT_TRUE(h.runUntil([&] { return !coverUp(); }, 3.5f));
    EXPECT_TRUE(b.holds.onPause) << "game over: the lifted cover does not make the table live";
    float angle = logic().myCue->angle();
    h.holdKey(Key::Left, true);
    h.step(5);
    h.holdKey(Key::Left, false);
    press(Key::Space);
    EXPECT_FLOAT_EQ(logic().myCue->angle(), angle);
    EXPECT_FALSE(b.holds.onShoot);
    ASSERT_TRUE(h.runUntil(
        [&] { return h.engine().sceneIndex() == game::scene::kMenu || logic().gameOverObj->activeSelf(); }, 6));
    EXPECT_TRUE(logic().gameOverObj->activeSelf()) << "the game-over screen, with a score of 120";
    EXPECT_TRUE(b.holds.onPause);
}

TEST_F(Loading, ALevelWonWithTheLastBlackBallLostStaysFrozenAtTheNextStart) {
    toPlay();
    b.game.numBlackBall = 0;  // the winning shot also lost the last black ball
    logic().nextLevel();
    ASSERT_TRUE(h.runUntil([&] { return !logic().loading; }, 1.5f)) << "closeLoading ran";
    EXPECT_TRUE(b.holds.onPause);
    float angle = logic().myCue->angle();
    h.holdKey(Key::Left, true);
    h.step(5);
    h.holdKey(Key::Left, false);
    EXPECT_FLOAT_EQ(logic().myCue->angle(), angle) << "the cue does not turn on the way to the end";
}

TEST_F(Evaluation, ABallOfferedInTheLastHalfSecondLeavesTheTableFrozenUnderTheGameOverScreen) {
    b.game.myScore = 300;
    b.game.numBlackBall = 1;
    close(0, false);  // the last black ball is lost
    ASSERT_TRUE(h.runUntil([&] { return logic().isEnd; }, 15)) << "the video offer has ended the game";
    auto* offer = logic().videoCanvas->get<VideoOfferWindow>();
    ASSERT_NE(offer, nullptr);
    offer->addBalls();
    EXPECT_EQ(b.game.numBlackBall, 0);
    EXPECT_TRUE(b.holds.onPause);
    ASSERT_TRUE(h.runUntil([&] { return logic().gameOverObj->activeSelf(); }, 1));
    EXPECT_TRUE(b.holds.onPause);
    press(Key::Space);
    EXPECT_FALSE(b.holds.onShoot);
}

// The shot that wins the level and crosses a spare-ball score: the bar's
// black-ball counter shows the new count at once, not after the next level's start.
TEST_F(Evaluation, ASpareBallOfTheWinningShotShowsOnTheCounterAtOnce) {
    auto counter = [&] { return h.scene().find("xBBall")->get<platform::Text>()->text; };
    b.game.numBlackBall = 2;
    logic().scoreDisplay->send("refreshCounters");
    h.run(0.5f);
    b.level.numActiveBall = 0;  // the shot's ball was the level's last
    logic().lastScore = 1400;
    b.game.myScore = 1600;
    ASSERT_EQ(counter(), " x 2");
    close(1);
    ASSERT_EQ(b.game.numBlackBall, 3) << "Score over 1500, + 1 Spare";
    h.step();
    EXPECT_EQ(counter(), " x 3");
    h.run(3.0f);  // "Level Complete !" and on to the chart
    EXPECT_EQ(counter(), " x 3");
}

// The last black ball lost: it goes back to the rack, but with none left the
// cue (and the guide and ghost ball on it) stays hidden under "Game Over !"
// and the screens after it, where no input plays.
TEST_F(Evaluation, WithNoBlackBallLeftTheCueStaysHiddenUntilTheGameOverScreen) {
    struct Case {
        const char* what;
        bool pocketed;
    } cases[] = {{"a foul with the last black ball", false}, {"the last black ball pocketed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pocketed) {  // a new game on a new table
            support::resetGameState();
            h.engine().loadSceneNow(game::scene::kTable);
            ASSERT_TRUE(
                h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable && !b.holds.onPause; }, 5));
        }
        b.game.myScore = 300;
        if (c.pocketed) {
            b.game.numBlackBall = 0;  // counted as it fell
            b.holds.onShoot = true;
            b.level.numDoubleShoot = 0;
            b.level.numBlackBallContact = 10;
            logic().outcome.blackLost = true;
            logic().closeShot();
        } else {
            b.game.numBlackBall = 1;
            close(0, false);
        }
        ASSERT_EQ(b.game.numBlackBall, 0);
        bool cueSeen = false, ended = false;
        for (int frame = 0; frame < 15 * 60 && !ended; ++frame) {
            h.step();
            if (h.engine().sceneIndex() != game::scene::kTable) break;
            cueSeen = cueSeen || logic().myCue->activeInHierarchy();
            ended = logic().gameOverObj->activeSelf();
        }
        ASSERT_TRUE(ended) << "the game-over screen";
        EXPECT_FALSE(cueSeen);
    }
}

// The shot that wins a Double level and raises the multiplier: the bar reads
// the new multiplier at once and through "Level Complete !", as the spare-ball
// counter does.
TEST_F(Evaluation, TheMultiplierOfTheWinningShotShowsOnTheBarAtOnce) {
    auto multiplier = [&] { return h.scene().find("xBonus")->get<platform::Text>()->text; };
    b.game.numLevel = 3;
    b.levels.gameType[3] = 1;  // Double
    b.levels.maxBonus[3] = 4;
    b.game.xBonus = 1;
    logic().scoreDisplay->send("refreshCounters");
    h.run(0.5f);
    ASSERT_EQ(multiplier(), " x 1");
    b.level.numActiveBall = 0;  // the shot's ball was the level's last
    close(1);
    ASSERT_EQ(b.game.xBonus, 2);
    h.step();
    EXPECT_EQ(multiplier(), " x 2");
    h.run(3.0f);  // "Level Complete !" and on to the chart
    EXPECT_EQ(multiplier(), " x 2");
}

// With no black ball to grant, the offer could only flash with buttons that
// do nothing: the game goes from "Game Over !" to its end without showing it.
TEST_F(Evaluation, TheVideoOfferThatCannotGrantABallIsNeverShown) {
    for (int score : {300, 0}) {
        SCOPED_TRACE("score " + std::to_string(score));
        if (score == 0) {  // a new game on a new table
            support::resetGameState();
            h.engine().loadSceneNow(game::scene::kTable);
            ASSERT_TRUE(
                h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable && !b.holds.onPause; }, 5));
        }
        b.game.myScore = score;
        b.game.numBlackBall = 1;
        close(0, false);  // the last black ball is lost
        auto offerShown = [&] {
            auto* c = logic().videoCanvas->get<platform::Canvas>();
            return c && c->enabled;
        };
        bool shown = false, ended = false;
        for (int frame = 0; frame < 15 * 60 && !ended; ++frame) {
            h.step();
            ended = h.engine().sceneIndex() == game::scene::kMenu;
            if (ended) break;
            shown = shown || offerShown();
            ended = logic().gameOverObj->activeSelf();
        }
        ASSERT_TRUE(ended);
        EXPECT_FALSE(shown);
        EXPECT_EQ(h.engine().sceneIndex() == game::scene::kMenu, score == 0) << "the game-over screen or the menu";
    }
}

TEST_F(Table, AKeyTakesOverASpinningCueAndLeavesItAtRest) {
    toPlay();
    logic().moveTurn(400);
    h.run(0.3f);
    float spun = logic().myCue->angle();
    ASSERT_GT(std::abs(spun - 90), 1) << "the flick spins the cue";
    h.holdKey(Key::Left, true);
    h.step();  // this frame's physics step still carries the spin; the key then takes over
    float held = logic().myCue->angle();
    h.step(4);
    h.holdKey(Key::Left, false);
    h.step();
    // The key's rate while held, 0.6 degrees a frame: the spin is gone.
    EXPECT_NEAR(logic().myCue->angle(), held + 4 * 0.6f, 1e-3);
    float released = logic().myCue->angle();
    h.run(2);
    EXPECT_FLOAT_EQ(logic().myCue->angle(), released) << "at rest once the key is let go";
}

TEST_F(Evaluation, AQueuedBonusMessageShowsTheBonusThatWasBooked) {
    auto* popup = h.scene().find("myPopup")->get<MessagePopup>();
    ASSERT_TRUE(popup->isOn) << "the level's announcement is still up";
    b.setLanguage(0);
    b.settings.isDiff = 1;
    b.levels.priceBall[b.game.numLevel] = 15;
    int before = b.game.myScore;
    close(2);  // two balls in one shot: "great" waits behind the announcement
    int booked = b.game.myScore - before;
    ASSERT_EQ(booked, 80);
    h.run(0.4f);
    logic().setShoot(5);  // the next strike resets the shot's counters
    ASSERT_EQ(b.level.numDoubleShoot, 0);
    auto text = [&] { return popup->myText->get<platform::Text>()->text; };
    ASSERT_TRUE(h.runUntil([&] { return text().rfind("Excellent", 0) == 0; }, 10));
    EXPECT_EQ(text(), "Excellent !!! + 80 points.");
}

}  // namespace
