// The winner and game-over screens: the score line, the winner bonus and its
// timings, the single trip back to the menu and the saved-game file.
#include <gtest/gtest.h>

#include <string>

#include "game/SceneIds.h"
#include "menu/MenuController.h"
#include "platform/Format.h"
#include "scenes/Scenes.h"
#include "table/TableController.h"
#include "table/screens/GameOverScreen.h"
#include "table/screens/WinnerScreen.h"
#include "platform/Animator.h"
#include "platform/Files.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Builds the objects both screens reach; T is WinnerScreen or GameOverScreen.
template <class T>
class Screen : public ::testing::Test {
protected:
    // Runs before every test. The screen's fields are filled by hand, and the table, sound and
    // popup objects are message recorders, so what the screen sends is counted instead of acted
    // on. Language 0 is set first because the tests compare the displayed words, such as "Score:
    // 1200".
    void SetUp() override {
        GameRecord::get().setLanguage(0);
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        auto& obj = s.create("screen", &canvas);
        scr = &obj.add<T>();
        auto made = [&](const char* n) { return &s.create(n, &obj); };
        scr->infoText = made("score");
        scr->infoText->template add<platform::Text>();
        scr->warningText = made("warning");
        scr->warningText->template add<platform::Text>();
        // The loop takes the addresses of the fields, so each new button is stored in the screen
        // itself.
        for (auto** b : {&scr->continueBut, &scr->backBut, &scr->gPlay}) {
            *b = made("button");
            (*b)->template add<platform::Button>();
        }
        scr->busyOverlay = made("busy");
        // Returns the object for the screen's field and hands its recorder back through r for the
        // test to read.
        auto recorder = [&](const char* n, support::MessageRecorder*& r) {
            auto& o = s.create(n);
            r = &o.add<support::MessageRecorder>();
            return &o;
        };
        scr->gameLogic = recorder("gameLogic", logic);
        scr->effects = recorder("soundMn", sound);
        scr->myPopup = recorder("myPopup", popup);
        // Compiled only for a screen type that has plusTextEffect. For the other type anim stays
        // null, so its tests must not use it.
        if constexpr (requires { scr->plusTextEffect; }) {
            auto& fx = s.create("fx", &obj);
            anim = &fx.add<platform::Animator>();
            anim->states.push_back({"TopAnim", 1, false, {}});
            scr->plusTextEffect = &fx;
        }
        h.step();
    }
    std::string score() const { return scr->infoText->template get<platform::Text>()->text; }

    // The raw pointers below lead to objects created in this harness's scene and are not owned by
    // the fixture.
    support::Harness h;
    T* scr = nullptr;
    platform::Animator* anim = nullptr;
    support::MessageRecorder *logic = nullptr, *sound = nullptr, *popup = nullptr;
};

using Winner = Screen<WinnerScreen>;
using Over = Screen<GameOverScreen>;

// Two black balls at 100 each make 200, so 1000 becomes 1200 with no time run after setWin. Slot
// 10 of levelStat holds the bonus apart from the total.
TEST_F(Winner, WithSoundOffTheBonusComesAtOnce) {
    auto& b = GameRecord::get();
    b.settings.isSound = false;
    b.game.myScore = 1000;
    b.game.numBlackBall = 2;
    b.levels.winBonus = 100;
    scr->setWin();
    EXPECT_EQ(b.game.myScore, 1200);
    EXPECT_EQ((*b.game.levelStat)[10], 200);
    EXPECT_EQ(score(), "Score: 1200");
    EXPECT_TRUE(b.game.onWin);
    EXPECT_EQ(b.settings.contWin, 1);
    EXPECT_EQ(sound->count("sndWin"), 0);
}

// The checks at 9.95 s and 10.05 s bracket the ten-second wait. Sound is not switched on here, so
// the test relies on the record starting with it on. Without a level record, neither the popup nor
// sndMagic may follow.
TEST_F(Winner, WithSoundOnTheBonusWaitsTenSeconds) {
    auto& b = GameRecord::get();
    b.game.myScore = 500;
    b.game.numBlackBall = 1;
    b.levels.winBonus = 100;
    scr->setWin();
    EXPECT_EQ(score(), "Score: 0500");
    EXPECT_EQ(sound->count("sndWin"), 1);
    h.run(9.95f);
    EXPECT_EQ(b.game.myScore, 500);
    h.run(0.1f);
    EXPECT_EQ(b.game.myScore, 600);
    EXPECT_EQ(popup->count("setText"), 0);
    EXPECT_EQ(sound->count("sndMagic"), 0);
}

// The record puts a step in between: the "win" popup is out by 10.05 s with the score still 500,
// and the bonus is in by 12.05 s. The warning is then due at 12 + 2 + 5 = 19 s, so it is checked
// at 18.95 s and 19.15 s.
TEST_F(Winner, ALevelRecordAddsThePopupStepAndTheCelebration) {
    auto& b = GameRecord::get();
    b.game.myScore = 500;
    b.game.numBlackBall = 1;
    b.levels.winBonus = 100;
    b.game.numNewRecord = 2;
    b.run.blockTopSend = true;
    scr->setWin();
    h.run(10.05f);
    ASSERT_NE(popup->first("setText"), nullptr);
    EXPECT_EQ(popup->first("setText")->arg, "win");
    EXPECT_EQ(b.game.myScore, 500);
    h.run(2.0f);
    EXPECT_EQ(b.game.myScore, 600);
    EXPECT_EQ(sound->count("sndMagic"), 1);
    EXPECT_EQ(anim->current(), "TopAnim");
    EXPECT_FLOAT_EQ(anim->speed, 1);
    h.run(6.9f);  // 2 s pause, then 5 s to the warning
    EXPECT_FALSE(scr->warningText->activeSelf());
    h.run(0.2f);
    EXPECT_TRUE(scr->warningText->activeSelf());
}

// Two calls stand for a double finish. The whole message list is compared, so a repeated setPaused
// or setMenu fails, and so does the wrong order. Both go out between 0.45 s and 0.55 s. onSave is
// true because 300 beats the threshold of 100.
TEST_F(Winner, ADoubleFinishSendsSetMenuOnceAfterTheUnpause) {
    auto& b = GameRecord::get();
    h.writeFile(b.names.fileCont, "1&2&3\n");
    b.game.myScore = 300;
    b.game.myScoreStat = 300;  // the level's score, as the list will count it
    b.top.score20 = 100;
    scr->yesSaveRecord();
    scr->yesSaveRecord();
    h.run(0.45f);
    EXPECT_EQ(logic->count("setMenu"), 0);
    h.run(0.1f);
    EXPECT_EQ(logic->names(), (std::vector<std::string>{"setPaused", "setMenu"}));
    EXPECT_EQ(logic->got[0].arg, "false");
    EXPECT_EQ(h.readFile(b.names.fileCont), "0\n");
    EXPECT_EQ(b.run.onSaveTop, "onsave");
    EXPECT_TRUE(b.game.onSave);
    EXPECT_TRUE(scr->busyOverlay->activeSelf());
}

bool usable(GameObject* button) { return button->get<platform::Button>()->interactable; }

// Booking and unlocking are two moments: at 10.05 s the 100 is in the score but backBut is still
// locked, and at 10.55 s it is open.
TEST_F(Winner, ContinueOpensOnlyOnceTheBonusIsBooked) {
    auto& b = GameRecord::get();
    b.game.myScore = 500;
    b.game.numBlackBall = 1;
    b.levels.winBonus = 100;
    scr->setWin();
    EXPECT_FALSE(usable(scr->backBut));
    h.run(10.05f);
    EXPECT_EQ(b.game.myScore, 600) << "booked at 10 s";
    EXPECT_FALSE(usable(scr->backBut));
    h.run(0.5f);
    EXPECT_TRUE(usable(scr->backBut)) << "open 0.5 s after the booking";
}

// Finishing at 3 s has to book the 2 x 100 itself, giving 700. The run then goes on to 13 s, past
// the ten-second step, where a second booking would show as 900. The level's own 80 goes to slot
// 7, the level number, and the bonus to slot 10.
TEST_F(Winner, AnEarlyFinishStoresTheBonusOnceAndOnlyOnce) {
    auto& b = GameRecord::get();
    b.game.myScore = 500;
    b.game.myScoreStat = 80;
    b.game.numLevel = 7;
    b.game.numBlackBall = 2;
    b.levels.winBonus = 100;
    scr->setWin();
    h.run(3);
    scr->yesSaveRecord();  // however the finish came before the bonus step
    EXPECT_EQ(b.game.myScore, 700);
    EXPECT_EQ((*b.game.levelStat)[10], 200) << "the top list's line holds the bonus";
    EXPECT_EQ((*b.game.levelStat)[7], 80);
    EXPECT_EQ(b.run.onSaveTop, "onsave");
    h.run(10);  // the bonus step comes due after all
    EXPECT_EQ(b.game.myScore, 700) << "not booked twice";
    EXPECT_EQ((*b.game.levelStat)[10], 200);
}

// The score equals the threshold on purpose: a tie leaves onSave false and the continue button
// locked, while onSaveTop is still set. No saved game exists beforehand, and finishing must not
// make one.
TEST_F(Over, ShowsFourDigitsAndNeverCreatesTheSavedGameFile) {
    auto& b = GameRecord::get();
    b.game.myScore = 5;
    b.top.score20 = 5;
    scr->showGameOver();
    EXPECT_EQ(score(), "Score: 0005");
    EXPECT_TRUE(scr->backBut->template get<platform::Button>()->interactable);
    EXPECT_FALSE(scr->continueBut->template get<platform::Button>()->interactable);
    scr->sendRecord();
    h.run(1.1f);
    EXPECT_EQ(logic->count("setMenu"), 1);
    EXPECT_FALSE(platform::files::exists(h.file(b.names.fileCont)));
    EXPECT_EQ(b.run.onSaveTop, "onsave");
    EXPECT_FALSE(b.game.onSave);  // 5 does not beat the list's threshold
}

// The same screen is shown twice, false first, so the hidden state is checked before anything has
// switched the warning on. The text is filled in both times; only its visibility depends on
// blockTopSend.
TEST_F(Over, TheWarningShowsOnlyForContinuedGames) {
    for (bool continued : {false, true}) {
        GameRecord::get().run.blockTopSend = continued;
        scr->showGameOver();
        h.run(5.6f);
        EXPECT_EQ(scr->warningText->activeSelf(), continued);
        EXPECT_EQ(scr->warningText->template get<platform::Text>()->text.substr(0, 10), "The result");
    }
}

// The overlay is up at once and gone by 0.35 s, when the popup has been told "noSend". The gPlay
// button must be usable again by 2.35 s.
TEST_F(Over, TheOnlineRatingStepsOnlyMoveTheButtons) {
    scr->loginGPpause();
    EXPECT_TRUE(scr->busyOverlay->activeSelf());
    h.run(0.35f);
    EXPECT_FALSE(scr->busyOverlay->activeSelf());
    ASSERT_NE(popup->first("setText"), nullptr);
    EXPECT_EQ(popup->first("setText")->arg, "noSend");
    h.run(2);
    EXPECT_TRUE(scr->gPlay->template get<platform::Button>()->interactable);
}

}  // namespace

// ---- The top list's threshold, from the menu to the game-over screen --------

namespace {

// A full list read by the menu, then a continued game lost at the table.
class ContinuedGameOver : public ::testing::Test {
protected:
    // The date is pinned so that the run does not depend on the day, three days after the list's
    // lines.
    void SetUp() override {
        platform::format::pinToday(platform::format::Date{2026, 7, 4});
        scenes::registerScenes();
        // 21 lines of 1000 points: the list is full and its entry line is 1000.
        std::string top;
        // Each line has 14 fields: the total, name and date, ten parts of 100 that add up to the
        // 1000, and the newest-line mark, here 0.
        for (int i = 0; i < 21; ++i) top += "1000&Rival&07/01/2026&100&100&100&100&100&100&100&100&100&100&0\n";
        h.writeFile("topdata_v3.svd", top);
    }
    // Lifts the pin so that later tests in this process get the real date again.
    void TearDown() override { platform::format::pinToday(std::nullopt); }

    // A game saved on level 3 with one black ball, `points` in total (half on
    // each of the first two levels, none yet on the third), and the threshold
    // saved with it from an older, shorter list.
    void continueAndLose(int points) {
        // The line needs all 50 fields in order: seven x and seven y positions, then the black
        // balls at 14, the level at 16, the total at 24, nine flags at 30 to 38 and the level
        // scores from 40. The second level gets the remainder, so an odd total still adds up: 601
        // gives 300 and 301.
        std::string line = "0&0&20&-20&40&-40&0&-160&144&178&178&212&212&212&1&3&3&1&6&0&0&0&0&0&" +
                           std::to_string(points) +
                           "&0&0&0&0&0&False&False&True&False&False&False&False&False&False&0&" +
                           std::to_string(points / 2) + "&" + std::to_string(points - points / 2) + "&0&0&0&0&0&0&0&0";
        h.writeFile("gamedata_v3.svd", line + "\n");
        h.engine().loadSceneNow(game::scene::kMenu);
        h.run(1.2f);
        auto& b = GameRecord::get();
        ASSERT_TRUE(b.game.onContinue);
        ASSERT_EQ(b.top.score20, 1000) << "the list's entry line";
        auto* menu = h.scene().find("mainMenu")->get<MenuController>();
        menu->onPauseMenu = false;
        menu->startContGame();
        ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kTable; }, 2));
        // The shot's state is set only once the level has loaded and the pause is over.
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && !logic().loading; }, 5));
        // The last black ball: a shot that touched nothing.
        b.holds.onShoot = true;
        // No contact with a black ball makes the shot a foul, which costs the one ball left and
        // ends the game. closeShot is called directly, so no strike has to be played.
        b.level.numDoubleShoot = 0;
        b.level.numBlackBallContact = 0;
        logic().outcome.blackLost = false;
        logic().pauseChanged = false;
        logic().closeShot();
        ASSERT_TRUE(h.runUntil([&] { return logic().gameOverObj->activeSelf(); }, 15));
        h.step();
    }
    // Looked up on each call because the scene changes between menu and table. Use it only while
    // the table is loaded.
    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    bool sendOffered() { return h.scene().find("Continue_S")->activeInHierarchy(); }
    // The file ends with a line break, so split yields one empty last piece, which is taken off.
    size_t topLines() { return platform::format::split(h.readFile("topdata_v3.svd"), '\n').size() - 1; }

    support::Harness h;
};

// 600 is below the entry line, so only the way to the menu is offered. The count is read after the
// menu has run for 1.5 s, so a line added on return would show as 22.
TEST_F(ContinuedGameOver, AResultBelowTheEntryLineIsNotOfferedForTheTop) {
    continueAndLose(600);
    EXPECT_FALSE(sendOffered()) << "600 does not beat the list's 1000";
    EXPECT_TRUE(h.scene().find("MainMenu_S")->activeInHierarchy());
    EXPECT_FALSE(GameRecord::get().game.onSave);
    ASSERT_TRUE(h.tap("MainMenu_S"));
    ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu; }, 2));
    h.run(1.5f);
    EXPECT_EQ(topLines(), 21u) << "and the list keeps it out, as offered";
}

// The counterpart: 1400 beats 1000, and leaving through Continue_S adds one line, 21 + 1 = 22,
// without pushing out an old one.
TEST_F(ContinuedGameOver, AResultAboveTheEntryLineIsOfferedAndKept) {
    continueAndLose(1400);
    ASSERT_TRUE(sendOffered());
    EXPECT_TRUE(GameRecord::get().game.onSave);
    ASSERT_TRUE(h.tap("Continue_S"));
    ASSERT_TRUE(h.runUntil([&] { return h.engine().sceneIndex() == game::scene::kMenu; }, 3));
    h.run(1.5f);
    EXPECT_EQ(topLines(), 22u) << "what was offered is kept";
}

}  // namespace
