// The banner window between levels and the video offer on the way to game over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "game/BuildSettings.h"
#include "platform/Widgets.h"
#include "table/screens/BannerWindow.h"
#include "table/screens/VideoOfferWindow.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Fixture for the banner window: the objects the window expects are made by hand and assigned to
// its public pointers, and a separate object with a MessageRecorder stands in for the game logic.
// A test passes that object to showBanner and then counts the messages that arrive there.
class BannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        auto& w = s.create("myAdv", &canvas);
        bannerPanel = &w.add<BannerWindow>();
        bannerPanel->banner_1 = &s.create("banner_1", &w);
        bannerPanel->banner_1->add<platform::Image>();
        bannerPanel->banner_2 = &s.create("banner_2", &w);
        bannerPanel->closeBut = &s.create("closeBut", &w);
        auto& logicObj = s.create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        controller = &logicObj;
        // The pointers are all set before this step. StartsHidden calls nothing on the window
        // itself, so the two pictures and the close button must already be inactive when the step
        // returns.
        h.step();
    }
    // Refills the shared record with n banners, of which the first withPicture get a picture:
    // banners(3, 0) gives three entries with links but no pictures. The turn, numShowBanner, is
    // left as it was, so each test sets it itself.
    void banners(int n, int withPicture) {
        auto& b = GameRecord::get();
        b.house.banners.clear();
        for (int i = 0; i < n; ++i) {
            Banner e;
            e.name = "b" + std::to_string(i);
            e.link = "https://example.org/" + std::to_string(i);
            if (i < withPicture) e.sprite = std::make_shared<platform::Picture>();
            b.house.banners.push_back(e);
        }
    }

    // The raw pointers below refer to objects made in this harness's scene; the fixture never
    // deletes them.
    support::Harness h;
    BannerWindow* bannerPanel = nullptr;
    GameObject* controller = nullptr;
    support::MessageRecorder* logic = nullptr;
};

TEST_F(BannerWindowTest, StartsHidden) {
    EXPECT_FALSE(bannerPanel->banner_1->activeSelf());
    EXPECT_FALSE(bannerPanel->banner_2->activeSelf());
    EXPECT_FALSE(bannerPanel->closeBut->activeSelf());
}

TEST_F(BannerWindowTest, NoBannersShowTheHousePictureAndCloseAfterTwoSeconds) {
    bannerPanel->showBanner(controller);
    EXPECT_TRUE(bannerPanel->banner_2->activeSelf());
    EXPECT_FALSE(bannerPanel->banner_1->activeSelf());
    // The two runs bracket the delay: at 1.95 s the button must still be hidden, at 2.05 s it must
    // show.
    h.run(1.95f);
    EXPECT_FALSE(bannerPanel->closeBut->activeSelf());
    h.run(0.1f);
    EXPECT_TRUE(bannerPanel->closeBut->activeSelf());
    bannerPanel->closeBanner();
    EXPECT_EQ(GameRecord::get().house.numShowBanner, 0);
    EXPECT_EQ(logic->count("closeAd"), 1);
    EXPECT_FALSE(bannerPanel->banner_2->activeSelf());
    EXPECT_FALSE(bannerPanel->closeBut->activeSelf());
}

TEST_F(BannerWindowTest, TheTurnMovesOnOnlyWhenADownloadedPictureWasShownAndWraps) {
    auto& b = GameRecord::get();
    banners(3, 3);
    // Turn 2 is the last index of three banners, so closing has to wrap it to 0 instead of leaving
    // 3, which would be past the end.
    b.house.numShowBanner = 2;
    bannerPanel->showBanner(controller);
    ASSERT_TRUE(bannerPanel->banner_1->activeSelf());
    EXPECT_EQ(bannerPanel->banner_1->get<platform::Image>()->picture, b.house.banners[2].sprite);
    bannerPanel->closeBanner();
    EXPECT_EQ(b.house.numShowBanner, 0);

    banners(3, 0);  // pictures not ready yet
    // A turn other than 0 tells "unchanged" apart from "reset": it must still be 1 after the house
    // picture was shown in place of banner 1.
    b.house.numShowBanner = 1;
    bannerPanel->showBanner(controller);
    EXPECT_TRUE(bannerPanel->banner_2->activeSelf());
    bannerPanel->closeBanner();
    EXPECT_EQ(b.house.numShowBanner, 1);
}

TEST_F(BannerWindowTest, TapsOpenTheBannerLinkOrTheHomePage) {
    auto& app = platform::Engine::get().app;
    app.openedUrls.clear();
    banners(2, 2);
    // Turn 1 picks the second banner, whose link ends in /1. The tap handlers are called directly,
    // without showBanner first.
    GameRecord::get().house.numShowBanner = 1;
    bannerPanel->setBanner_1();
    bannerPanel->showHousePicture();
    ASSERT_EQ(app.openedUrls.size(), 2u);
    EXPECT_EQ(app.openedUrls[0], "https://example.org/1");
    EXPECT_EQ(app.openedUrls[1], game::BuildSettings::get().homePage);
    // The turn stays at 1 while the list becomes empty, so the next tap has an index with no entry
    // behind it.
    GameRecord::get().house.banners.clear();
    bannerPanel->setBanner_1();  // no banner, nothing to open
    EXPECT_EQ(app.openedUrls.size(), 2u);
}

// Fixture for the video offer, wired by hand like the one above, except that the window holds its
// message receiver in myLogic.
class VideoOffer : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = h.scene();
        auto& w = s.create("videoCanvas");
        w.add<platform::Canvas>();
        video = &w.add<VideoOfferWindow>();
        auto made = [&](const char* n) { return &s.create(n, &w); };
        video->tvSearch = made("tvSearch");
        video->tvOn = made("tvOn");
        video->tvOff = made("tvOff");
        video->tvOff->setActive(false);
        video->refresh = made("refresh");
        video->refresh->setActive(false);
        video->butVideo = made("butVideo");
        video->butVideo->add<platform::Button>();
        video->loading = made("loading");
        video->loading->setActive(false);
        auto& logicObj = s.create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        video->myLogic = &logicObj;
        canvas = w.get<platform::Canvas>();
        h.step();
        // Set after the first step, so a test that finds the pause lifted or kept sees the effect
        // of its own calls.
        GameRecord::get().holds.onPause = true;
    }

    support::Harness h;
    VideoOfferWindow* video = nullptr;
    platform::Canvas* canvas = nullptr;
    support::MessageRecorder* logic = nullptr;
};

TEST_F(VideoOffer, InitWithNoBallEndsTheGameOnce) {
    GameRecord::get().game.numBlackBall = 0;
    video->Init();
    // A full second gives a repeated or delayed second message time to arrive and be counted.
    h.run(1);
    EXPECT_EQ(logic->count("setGameOver"), 1);
    EXPECT_EQ(logic->count("starOff"), 0);
    EXPECT_TRUE(video->loading->activeSelf());
    EXPECT_TRUE(canvas->enabled);
    EXPECT_TRUE(GameRecord::get().holds.onPause);
}

TEST_F(VideoOffer, AddBallsGrantsOneBallClosesAndPlaysTheSoundLater) {
    auto& b = GameRecord::get();
    b.game.numBlackBall = 0;
    video->addBalls();
    EXPECT_EQ(b.game.numBlackBall, 1);
    EXPECT_FALSE(canvas->enabled);
    EXPECT_FALSE(b.holds.onPause);
    EXPECT_EQ(logic->count("starOff"), 1);
    EXPECT_EQ(logic->count("placeNewBlackNow"), 1) << "the cue, away while no ball was left, comes back";
    // The sound is due between 0.45 s and 0.55 s after the ball is granted; the two runs check
    // both sides.
    h.run(0.45f);
    EXPECT_EQ(logic->count("playSpareBallSound"), 0);
    h.run(0.1f);
    EXPECT_EQ(logic->count("playSpareBallSound"), 1);
    EXPECT_EQ(logic->count("setGameOver"), 0);
}

TEST_F(VideoOffer, AddBallsWithABallLeftDoesNothing) {
    auto& b = GameRecord::get();
    b.game.numBlackBall = 1;
    video->addBalls();
    // Longer than the sound's delay, so a message scheduled by mistake would show up in the
    // recorder too.
    h.run(1);
    EXPECT_EQ(b.game.numBlackBall, 1);
    EXPECT_TRUE(canvas->enabled);
    EXPECT_TRUE(logic->got.empty());
}

TEST_F(VideoOffer, TwoPressesOfTheVideoButtonActLikeOne) {
    video->ShowVideo();
    // Counted after the first press, so it includes what that press scheduled; an equal count
    // after the second shows that nothing was scheduled twice.
    int pending = platform::Engine::get().pendingInvokes();
    video->ShowVideo();
    EXPECT_EQ(platform::Engine::get().pendingInvokes(), pending);
    EXPECT_FALSE(video->butVideo->get<platform::Button>()->interactable);
    EXPECT_TRUE(video->tvOff->activeSelf());
    EXPECT_FALSE(video->tvSearch->activeSelf());
    EXPECT_FALSE(video->tvOn->activeSelf());
    EXPECT_TRUE(video->loading->activeSelf());
    // The refresh button must appear between 2.9 s and 3.1 s after the presses.
    h.run(2.9f);
    EXPECT_FALSE(video->refresh->activeSelf());
    h.run(0.2f);
    EXPECT_TRUE(video->refresh->activeSelf());
    video->resetLoadScreen();
    EXPECT_FALSE(video->loading->activeSelf());
}

}  // namespace
