// The score display: points per pocketed ball on Double and Target levels,
// the star's life, the counters' effects and the rest check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "table/screens/ScoreDisplay.h"
#include "table/ShotOutcome.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SpriteAnim.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Plays the score display on a hand-built scene: texts on a canvas, sprite effects for six
// pockets, a star, and two recorders in place of the game logic and the sound. A test puts the
// shared GameRecord on a Double level (gameType 1) or a Target level (gameType 2), calls the
// display directly, and lets the harness run time so that effects and delayed calls can finish.
// Results are read from the record, the texts, the effects and the recorders' counts. The pictures
// in the animations are blank, as only their number matters here: it sets how long an effect
// plays.
std::vector<platform::PictureRef> frames(int n) {
    std::vector<platform::PictureRef> v;
    for (int i = 0; i < n; ++i) v.push_back(std::make_shared<platform::Picture>());
    return v;
}

class ScoreDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        auto& obj = s.create("myUIX");
        display = &obj.add<ScoreDisplay>();
        auto label = [&](const char* n) {
            auto& o = s.create(n, &canvas);
            o.add<platform::Text>();
            return &o;
        };
        display->xBonus = label("xBonus");
        display->xBBall = label("xBBall");
        display->bonusText = label("bonusText");
        display->bbText = label("bbText");
        // Created by name only; no field of the display is set to them here.
        s.create("myEffPos_01", &canvas).setLocalPosition(platform::Vec2{-200, 500});
        s.create("myEffPos_02", &canvas).setLocalPosition(platform::Vec2{200, 500});
        auto effect = [&](const std::string& n, int count) {
            auto& o = s.create(n);
            o.add<platform::SpriteAnim>().frames = frames(count);
            return &o;
        };
        // Seven slots, so that the index is the pocket number 1 to 6; slot 0 stays null.
        GameObject* e[7]{};
        GameObject* t[7]{};
        for (int i = 1; i <= 6; ++i) {
            e[i] = effect("Effect_Score_0" + std::to_string(i), 12);
            // Every pocket gets its own x, for example 150 for pocket 3, so a star's position
            // tells which pocket it was put on.
            e[i]->setPosition(platform::Vec2{i * 50.0f, 0});
            t[i] = label(("Text_Score_0" + std::to_string(i)).c_str());
        }
        for (int i = 1; i <= 6; ++i) display->effectScore[i] = e[i], display->textScore[i] = t[i];
        display->myEffect_1 = effect("myEffect_1", 10);
        display->myEffect_2 = effect("myEffect_2", 10);
        display->myEffect_3 = effect("myEffect_3", 10);
        display->myEffect_5 = effect("myEffect_5", 10);
        display->myEffect_5->setActive(false);
        // Five frames, numbered 0 to 4: one for each age the star can show before it expires.
        display->star = effect("star", 5);
        display->star->setActive(false);
        auto& logicObj = s.create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        display->gameLogic = &logicObj;
        auto& sndObj = s.create("soundMn");
        sound = &sndObj.add<support::MessageRecorder>();
        display->effects = &sndObj;
        // The first step comes after all fields are set. The caption and the invisible colours
        // that the first test expects are not set by this fixture, so the display has to write
        // them with its texts already in place.
        h.step();

        // Level 2 is the current one, so the level arrays are filled at index 2. A ball is worth
        // 15, the multiplier may reach 4, and the two scores start at different values so that a
        // mix-up between them would show.
        auto& b = GameRecord::get();
        b.game.numLevel = 2;
        b.levels.priceBall[2] = 15;
        b.levels.maxBonus[2] = 4;
        b.game.myScore = 100;
        b.game.myScoreStat = 10;
    }
    std::string text(int pocket) const { return display->textScore[pocket]->get<platform::Text>()->text; }
    // Expects numLevel to be 2, as SetUp leaves it.
    void target() { GameRecord::get().levels.gameType[2] = 2; }

    // The pointers below refer to components created in this harness's scene; the fixture never
    // deletes them.
    support::Harness h;
    ScoreDisplay* display = nullptr;
    support::MessageRecorder* logic = nullptr;
    support::MessageRecorder* sound = nullptr;
};

TEST_F(ScoreDisplayTest, StartsWithInvisibleTextsAndTheBlackBallCaption) {
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(display->textScore[i]->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(display->bbText->get<platform::Text>()->text, "BlackBalls ");
}

// 15 x 3 is 45, added to both scores: 100 becomes 145 and 10 becomes 55.
TEST_F(ScoreDisplayTest, DoubleLevelMultipliesEveryBall) {
    auto& b = GameRecord::get();
    b.levels.gameType[2] = 1;
    b.game.xBonus = 3;
    display->setScore(4);
    EXPECT_EQ(text(4), "+15 x 3");
    EXPECT_EQ(b.game.myScore, 145);
    EXPECT_EQ(b.game.myScoreStat, 55);
    EXPECT_EQ(b.game.xBonus, 3);  // the controller raises it on Double levels
    EXPECT_FALSE(b.game.randomStar);
}

TEST_F(ScoreDisplayTest, TargetLevelCases) {
    // Each case starts with a multiplier of 2 and a ball price of 15. 30 points are the multiplied
    // price, 15 the plain one. The first and last cases both have no star on show and starOn
    // false; they differ in starPocket. With 0 there has been no star, so the ball scores and
    // starts the cycle; with 3 left over from an earlier star, the ball scores nothing.
    struct Case {
        const char* what;
        bool starShown;
        int starPocket;
        bool starOn;
        int pocket;
        int points;
        const char* text;  // nullptr: unchanged
        int xBonusAfter;
        bool starCycle;
    } cases[] = {
        {"no star yet: starts the cycle", false, 0, false, 3, 30, "+15", 3, true},
        {"star hit", true, 3, false, 3, 30, "+15 x 2", 3, true},
        {"star elsewhere", true, 5, false, 3, 15, "+15", 2, false},
        {"second ball after a hit", false, 3, true, 3, 15, "+15", 2, false},
        {"hit earlier, successor not drawn", false, 3, false, 1, 0, nullptr, 2, false},
    };
    for (auto& c : cases) {
        // All cases share one display and one record, so everything a former case may have changed
        // is set again before setScore.
        auto& b = GameRecord::get();
        target();
        b.game.xBonus = 2;
        b.game.myScore = 100;
        b.game.starPocket = c.starPocket;
        b.game.randomStar = false;
        display->starOn = c.starOn;
        display->star->setActive(c.starShown);
        // A marker that shows whether setScore wrote the text at all.
        display->textScore[c.pocket]->get<platform::Text>()->text = "old";
        display->setScore(c.pocket);
        EXPECT_EQ(b.game.myScore, 100 + c.points) << c.what;
        EXPECT_EQ(text(c.pocket), c.text ? c.text : "old") << c.what;
        EXPECT_EQ(b.game.xBonus, c.xBonusAfter) << c.what;
        EXPECT_EQ(b.game.randomStar, c.starCycle) << c.what;
        if (c.starCycle) {
            // Starting a cycle marks this shot as a hit and remembers the pocket for the next
            // draw, but the star itself stays hidden until it is placed.
            EXPECT_TRUE(display->starOn) << c.what;
            EXPECT_EQ(display->starTMP, c.pocket) << c.what;
            EXPECT_FALSE(display->star->activeSelf()) << c.what;
        }
    }
}

// With no star so far, this ball would raise the multiplier as in the first Target case; at 4, the
// level's maximum, it stays.
TEST_F(ScoreDisplayTest, TheMultiplierStopsAtTheLevelMaximum) {
    auto& b = GameRecord::get();
    target();
    b.game.xBonus = 4;
    display->setScore(1);
    EXPECT_EQ(b.game.xBonus, 4);
}

// The two runs bracket the delay: hidden at 3.4 s, shown at 3.6 s. The pocket just scored in, 2,
// is left out of the draw.
TEST_F(ScoreDisplayTest, AStarStartedOutsideAShotIsDrawnAfterThreeAndAHalfSeconds) {
    auto& b = GameRecord::get();
    target();
    b.holds.onShoot = false;
    display->setScore(2);
    h.run(3.4f);
    EXPECT_FALSE(display->star->activeSelf());
    h.run(0.2f);
    EXPECT_TRUE(display->star->activeSelf());
    EXPECT_NE(b.game.starPocket, 2);
    EXPECT_EQ(display->star->position(), display->effectScore[b.game.starPocket]->position());
}

TEST_F(ScoreDisplayTest, ANewStarAvoidsTheLastHitAndThePreviousStar) {
    auto& b = GameRecord::get();
    target();
    // A fixed seed makes the 300 draws the same on each run.
    platform::random::seed(7);
    for (int i = 0; i < 300; ++i) {
        // Walks through all six hit pockets with a varying previous one: i = 0 gives 1 and 3,
        // while i = 1 gives 2 and 2, so the case where both exclusions name the same pocket is
        // covered too.
        int hit = 1 + i % 6, previous = 1 + (i * 5 + 2) % 6;
        display->starTMP = hit;
        display->starTMPLast = previous;
        // The flag makes the next call draw a new star instead of ageing the old one. The call
        // clears it, so it is raised again in each round.
        b.game.randomStar = true;
        display->placeRandomStar();
        ASSERT_NE(b.game.starPocket, hit);
        ASSERT_NE(b.game.starPocket, previous);
        // The drawn pocket becomes the previous star, which the following draw has to avoid.
        EXPECT_EQ(display->starTMPLast, b.game.starPocket);
        EXPECT_EQ(b.game.starCont, 0);
        EXPECT_FALSE(b.game.randomStar);
    }
}

// The first call draws the star at age 0, the next four show frames 1 to 4, and the one after that
// sends starOff to the game logic.
TEST_F(ScoreDisplayTest, TheStarAgesOneFramePerStepAndExpiresAfterFrameFour) {
    auto& b = GameRecord::get();
    target();
    b.game.randomStar = true;
    display->placeRandomStar();
    for (int age = 1; age <= 4; ++age) {
        display->placeRandomStar();
        EXPECT_EQ(display->star->get<platform::SpriteAnim>()->frame(), age);
    }
    EXPECT_EQ(logic->count("starOff"), 0);
    display->placeRandomStar();
    EXPECT_EQ(logic->count("starOff"), 1);
}

// The call leaves even the request flag standing, so nothing of the star's state moves on a Double
// level.
TEST_F(ScoreDisplayTest, StarStepsDoNothingOnDoubleLevels) {
    auto& b = GameRecord::get();
    b.levels.gameType[2] = 1;
    b.game.randomStar = true;
    display->placeRandomStar();
    EXPECT_EQ(b.game.starPocket, 0);
    EXPECT_TRUE(b.game.randomStar);
    EXPECT_FALSE(display->star->activeSelf());
}

// The effect has 10 frames, well under a second at 24 per second, so one second of running sees it
// end. Its end hides it and clears starOn.
TEST_F(ScoreDisplayTest, TheAppearEffectEndsTheStarShot) {
    auto& b = GameRecord::get();
    target();
    display->starOn = true;
    b.game.randomStar = true;
    display->placeRandomStar();
    EXPECT_TRUE(display->myEffect_5->activeSelf());
    h.run(1);
    EXPECT_FALSE(display->myEffect_5->activeSelf());
    EXPECT_FALSE(display->starOn);
}

TEST_F(ScoreDisplayTest, AStrikePlacesTheDueStarAtOnceAndItsDelayedCallThenDoesNothing) {
    auto& b = GameRecord::get();
    target();
    b.game.randomStar = true;
    // Only schedules the placing; the request flag is still up when the strike comes.
    display->randomStar();
    EXPECT_FALSE(display->star->activeSelf()) << "due in 0.5 s";
    display->placeDueStars();  // the strike
    EXPECT_TRUE(display->star->activeSelf());
    int pocket = b.game.starPocket;
    EXPECT_NE(pocket, 0);
    h.run(1);
    EXPECT_EQ(b.game.starPocket, pocket);
    // Were the delayed call still to act, it would find the request flag cleared and age the star
    // to 1.
    EXPECT_EQ(b.game.starCont, 0) << "the delayed call neither draws again nor ages the star";
    // Left alone, the next one comes in its own time.
    display->randomStar();
    // No strike comes between this time, so the delayed call acts and, with no new star requested,
    // ages the present one.
    h.run(1);
    EXPECT_EQ(b.game.starCont, 1);
}

// Without a strike the end of the appear effect clears starOn. Here the strike came first, so
// starOn belongs to the new shot and clearing it would lose that hit.
TEST_F(ScoreDisplayTest, AnAppearEffectThatEndsUnderALaterStrikeLeavesThatShotsStarHit) {
    auto& b = GameRecord::get();
    target();
    b.game.randomStar = true;
    display->placeRandomStar();
    display->placeDueStars();  // a strike while the star still appears
    display->starOn = true;    // that shot hits the star
    h.run(1);
    EXPECT_FALSE(display->myEffect_5->activeSelf());
    EXPECT_TRUE(display->starOn);
}

// onAnimate answers true just once, when the started effects have ended, and releases the
// onEffectScore hold at that moment. Before any effect starts, and after the release, it answers
// false.
TEST_F(ScoreDisplayTest, OnAnimateWaitsForTheEffectsNotForTheText) {
    auto& b = GameRecord::get();
    b.holds.onEffectScore = true;
    EXPECT_FALSE(display->onAnimate());  // nothing started yet
    b.levels.gameType[2] = 1;
    display->setScore(1);
    EXPECT_FALSE(display->onAnimate());
    EXPECT_TRUE(b.holds.onEffectScore);
    h.run(1);  // 12 frames at 24 per second
    EXPECT_TRUE(display->onAnimate());
    EXPECT_FALSE(b.holds.onEffectScore);
    EXPECT_FALSE(display->onAnimate());
    EXPECT_EQ(display->textScore[1]->get<platform::Text>()->color.a, 255);  // the text is still up
}

// Measured from setScore, the text is at full size by 1.8 s, partly faded at about 3.05 s, and
// invisible at scale 0 by 3.55 s.
TEST_F(ScoreDisplayTest, ScoreTextPopsOverThePocketAndFadesAfterThreeSeconds) {
    auto& b = GameRecord::get();
    b.levels.gameType[2] = 1;
    display->setScore(5);
    auto* t = display->textScore[5];
    EXPECT_EQ(t->localScale(), (platform::Vec3{0, 0, 0}));
    h.run(1.8f);
    EXPECT_NEAR(t->localScale().x, 1, 1e-4);
    h.run(1.25f);
    int a = t->get<platform::Text>()->color.a;
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 255);
    h.run(0.5f);
    EXPECT_EQ(t->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(t->localScale(), (platform::Vec3{0, 0, 0}));
}

// The second ball arrives while the first text is up, so two fades are pending on one text. Both
// balls add 15, taking 100 to 130, and after both fades the text must not be left visible.
TEST_F(ScoreDisplayTest, TwoBallsInOnePocketBothScoreAndBothFadesEndInvisible) {
    auto& b = GameRecord::get();
    b.levels.gameType[2] = 1;
    b.game.xBonus = 1;
    display->setScore(3);
    h.run(1);
    display->setScore(3);
    EXPECT_EQ(b.game.myScore, 130);
    EXPECT_EQ(display->textScore[3]->get<platform::Text>()->color.a, 255);
    h.run(5);
    EXPECT_EQ(display->textScore[3]->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(display->textScore[3]->localScale(), (platform::Vec3{0, 0, 0}));
}

TEST_F(ScoreDisplayTest, ARiseOfTheMultiplierPlaysOneEffectAndOneSoundAFallNone) {
    auto& b = GameRecord::get();
    b.game.xBonus = 4;  // shown value is 1
    display->setEffect();
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_TRUE(display->myEffect_1->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_FLOAT_EQ(display->myEffect_1->position().z, 25);
    // Lets the 10-frame effect finish, so a playing effect after the next call could only be a new
    // one.
    h.run(1);
    b.game.xBonus = 1;
    display->setEffect();
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_FALSE(display->myEffect_1->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_EQ(display->myXbonus, 1);
}

// The reported loss plays myEffect_2; the rise from 2 to 3 without a report plays myEffect_3, and
// animator then points at the effect started last.
TEST_F(ScoreDisplayTest, BlackBallCountChangesPickTheirEffect) {
    auto& b = GameRecord::get();
    b.game.numBlackBall = 2;
    display->blackBallLost();
    display->setEffect();
    EXPECT_TRUE(display->myEffect_2->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_FALSE(display->myEffect_3->get<platform::SpriteAnim>()->isPlaying());
    b.game.numBlackBall = 3;
    display->setEffect();
    EXPECT_TRUE(display->myEffect_3->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_EQ(display->animator, display->myEffect_3->get<platform::SpriteAnim>());
}

// The red beat of the black-ball counter: a told loss starts it at the
// counters' refresh; a count that merely differs (a gain, a record set from
// elsewhere) starts none, and a loss beats once.
TEST_F(ScoreDisplayTest, TheCounterBeatsRedOnALossAndOnNothingElse) {
    auto& b = GameRecord::get();
    auto& anims = *display->myEffect_2->get<platform::SpriteAnim>();
    const platform::Color red{255, 92, 80, 255};
    // Steps one frame before looking, so the pulse and the colour are up to date; each check
    // therefore also moves time on a little.
    auto beating = [&] {
        h.step();
        return display->lostPulse > 0 && display->xBBallText->color == red;
    };

    b.game.numBlackBall = 2;  // not told: no loss
    display->setEffect();
    EXPECT_FALSE(beating());
    EXPECT_FALSE(anims.isPlaying());

    b.game.numBlackBall = 4;  // a gain
    display->setEffect();
    EXPECT_FALSE(beating());

    ShotOutcome shot;
    // The shot reports a lost ball through this callback; the display learns of the loss from it
    // and not from the count.
    shot.onBlackBallLost = [&] { display->blackBallLost(); };
    shot.blackBallFell(b.game);
    EXPECT_FALSE(beating()) << "the beat waits for the counters' refresh";
    // The refresh is delayed: no beat yet just after 0.25 s, a beat shortly after 0.35 s.
    display->refreshCounters();
    h.run(0.25f);
    EXPECT_FALSE(beating());
    h.run(0.1f);
    EXPECT_TRUE(beating());
    EXPECT_TRUE(anims.isPlaying());
    h.run(ScoreDisplay::kPulseTime + 0.1f);
    EXPECT_FALSE(beating()) << "the beat ends";
    // The counter's scale must be back at 1 after the beat, or it would stay at the wrong size.
    EXPECT_FLOAT_EQ(display->xBBall->localScale().x, 1.0f);

    // The first beat used up the reported loss, so a further call finds nothing to show.
    display->setEffect();
    EXPECT_FALSE(beating()) << "a loss beats once";

    // Paying a foul reports through the same callback as a fallen black ball.
    shot.payFoul(b.game);
    display->setEffect();
    EXPECT_TRUE(beating()) << "a foul's ball is lost too";
}

// The sound comes before the numbers: at 0.35 s it has played once while the multiplier is not yet
// written, and by 0.45 s both counters are.
TEST_F(ScoreDisplayTest, RefreshWritesTheCountersAfterTheirDelays) {
    auto& b = GameRecord::get();
    b.game.xBonus = 2;
    b.game.numBlackBall = 1;
    display->refreshCounters();
    h.run(0.35f);
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_EQ(display->xBonusText->text, "");
    h.run(0.1f);
    EXPECT_EQ(display->xBonusText->text, " x 2");
    EXPECT_EQ(display->xBBallText->text, " x 1");
    EXPECT_EQ(display->bonusText->get<platform::Text>()->text, "Bonus");
}

}  // namespace
