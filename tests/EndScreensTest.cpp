// The winner and game-over screens: the score line, the winner bonus and its
// timings, the single trip back to the menu and the saved-game file.
#include <gtest/gtest.h>

#include <string>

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
        for (auto** b : {&scr->continueBut, &scr->backBut, &scr->gPlay}) {
            *b = made("button");
            (*b)->template add<platform::Button>();
        }
        scr->busyOverlay = made("busy");
        auto recorder = [&](const char* n, support::MessageRecorder*& r) {
            auto& o = s.create(n);
            r = &o.add<support::MessageRecorder>();
            return &o;
        };
        scr->gameLogic = recorder("gameLogic", logic);
        scr->effects = recorder("soundMn", sound);
        scr->myPopup = recorder("myPopup", popup);
        if constexpr (requires { scr->plusTextEffect; }) {
            auto& fx = s.create("fx", &obj);
            anim = &fx.add<platform::Animator>();
            anim->states.push_back({"TopAnim", 1, false, {}});
            scr->plusTextEffect = &fx;
        }
        h.step();
    }
    std::string score() const { return scr->infoText->template get<platform::Text>()->text; }

    support::Harness h;
    T* scr = nullptr;
    platform::Animator* anim = nullptr;
    support::MessageRecorder *logic = nullptr, *sound = nullptr, *popup = nullptr;
};

using Winner = Screen<WinnerScreen>;
using Over = Screen<GameOverScreen>;

TEST_F(Winner, WithSoundOffTheBonusComesAtOnce) {
    auto& b = GameRecord::get();
    b.isSound = false;
    b.myScore = 1000;
    b.numBlackBall = 2;
    b.winBonus = 100;
    scr->setWin();
    EXPECT_EQ(b.myScore, 1200);
    EXPECT_EQ((*b.levelStat)[10], 200);
    EXPECT_EQ(score(), "Score: 1200");
    EXPECT_TRUE(b.onWin);
    EXPECT_EQ(b.contWin, 1);
    EXPECT_EQ(sound->count("sndWin"), 0);
}

TEST_F(Winner, WithSoundOnTheBonusWaitsTenSeconds) {
    auto& b = GameRecord::get();
    b.myScore = 500;
    b.numBlackBall = 1;
    b.winBonus = 100;
    scr->setWin();
    EXPECT_EQ(score(), "Score: 0500");
    EXPECT_EQ(sound->count("sndWin"), 1);
    h.run(9.95f);
    EXPECT_EQ(b.myScore, 500);
    h.run(0.1f);
    EXPECT_EQ(b.myScore, 600);
    EXPECT_EQ(popup->count("setText"), 0);
    EXPECT_EQ(sound->count("sndMagic"), 0);
}

TEST_F(Winner, ALevelRecordAddsThePopupStepAndTheCelebration) {
    auto& b = GameRecord::get();
    b.myScore = 500;
    b.numBlackBall = 1;
    b.winBonus = 100;
    b.numNewRecord = 2;
    b.blockTopSend = true;
    scr->setWin();
    h.run(10.05f);
    ASSERT_NE(popup->first("setText"), nullptr);
    EXPECT_EQ(popup->first("setText")->arg, "win");
    EXPECT_EQ(b.myScore, 500);
    h.run(2.0f);
    EXPECT_EQ(b.myScore, 600);
    EXPECT_EQ(sound->count("sndMagic"), 1);
    EXPECT_EQ(anim->current(), "TopAnim");
    EXPECT_FLOAT_EQ(anim->speed, 1);
    h.run(6.9f);  // 2 s pause, then 5 s to the warning
    EXPECT_FALSE(scr->warningText->activeSelf());
    h.run(0.2f);
    EXPECT_TRUE(scr->warningText->activeSelf());
}

TEST_F(Winner, ADoubleFinishSendsSetMenuOnceAfterTheUnpause) {
    auto& b = GameRecord::get();
    h.writeFile(b.fileCont, "1&2&3\n");
    b.myScore = 300;
    b.score20 = 100;
    scr->yesSaveRecord();
    scr->yesSaveRecord();
    h.run(0.45f);
    EXPECT_EQ(logic->count("setMenu"), 0);
    h.run(0.1f);
    EXPECT_EQ(logic->names(), (std::vector<std::string>{"setPaused", "setMenu"}));
    EXPECT_EQ(logic->got[0].arg, "false");
    EXPECT_EQ(h.readFile(b.fileCont), "0\n");
    EXPECT_EQ(b.onSaveTop, "onsave");
    EXPECT_TRUE(b.onSave);
    EXPECT_TRUE(scr->busyOverlay->activeSelf());
}

bool usable(GameObject* button) { return button->get<platform::Button>()->interactable; }

TEST_F(Winner, ContinueOpensOnlyOnceTheBonusIsBooked) {
    auto& b = GameRecord::get();
    b.myScore = 500;
    b.numBlackBall = 1;
    b.winBonus = 100;
    scr->setWin();
    EXPECT_FALSE(usable(scr->backBut));
    h.run(10.05f);
    EXPECT_EQ(b.myScore, 600) << "booked at 10 s";
    EXPECT_FALSE(usable(scr->backBut));
    h.run(0.5f);
    EXPECT_TRUE(usable(scr->backBut)) << "open 0.5 s after the booking";
}

TEST_F(Winner, AnEarlyFinishStoresTheBonusOnceAndOnlyOnce) {
    auto& b = GameRecord::get();
    b.myScore = 500;
    b.myScoreStat = 80;
    b.numLevel = 7;
    b.numBlackBall = 2;
    b.winBonus = 100;
    scr->setWin();
    h.run(3);
    scr->yesSaveRecord();  // however the finish came before the bonus step
    EXPECT_EQ(b.myScore, 700);
    EXPECT_EQ((*b.levelStat)[10], 200) << "the top list's line holds the bonus";
    EXPECT_EQ((*b.levelStat)[7], 80);
    EXPECT_EQ(b.onSaveTop, "onsave");
    h.run(10);  // the bonus step comes due after all
    EXPECT_EQ(b.myScore, 700) << "not booked twice";
    EXPECT_EQ((*b.levelStat)[10], 200);
}

TEST_F(Over, ShowsFourDigitsAndNeverCreatesTheSavedGameFile) {
    auto& b = GameRecord::get();
    b.myScore = 5;
    b.score20 = 5;
    scr->showGameOver();
    EXPECT_EQ(score(), "Score: 0005");
    EXPECT_TRUE(scr->backBut->template get<platform::Button>()->interactable);
    EXPECT_FALSE(scr->continueBut->template get<platform::Button>()->interactable);
    scr->sendRecord();
    h.run(1.1f);
    EXPECT_EQ(logic->count("setMenu"), 1);
    EXPECT_FALSE(platform::files::exists(h.file(b.fileCont)));
    EXPECT_EQ(b.onSaveTop, "onsave");
    EXPECT_FALSE(b.onSave);  // 5 does not beat the list's threshold
}

TEST_F(Over, TheWarningShowsOnlyForContinuedGames) {
    for (bool continued : {false, true}) {
        GameRecord::get().blockTopSend = continued;
        scr->showGameOver();
        h.run(5.6f);
        EXPECT_EQ(scr->warningText->activeSelf(), continued);
        EXPECT_EQ(scr->warningText->template get<platform::Text>()->text.substr(0, 10), "The result");
    }
}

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
