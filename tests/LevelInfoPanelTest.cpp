// The level information panel: its texts follow the game every frame; it
// slides in and out and refuses requests while blocked.
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "table/screens/LevelInfoPanel.h"
#include "support/Harness.h"

namespace {

using platform::GameObject;

// Builds the panel with its five labels off to the side at x = 1000, the place it must return to
// when it slides out.
class InfoPanel : public ::testing::Test {
protected:
    void SetUp() override {
        auto& b = GameRecord::get();
        b.setLanguage(0);
        // The panel refuses to open while the game is paused, so the pause is lifted for all tests
        // and set again only where the refusal is tested.
        b.holds.onPause = false;
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        panel = &s.create("levelInfo", &canvas);
        panel->setLocalPosition(platform::Vec3{1000, 0, 0});
        info = &panel->add<LevelInfoPanel>();
        auto label = [&](const char* n) {
            auto& o = s.create(n, panel);
            o.add<platform::Text>();
            return &o;
        };
        info->levelText = label("levelText");
        info->bonusTypeText = label("bonusTypeText");
        info->priceBallObj = label("priceBallObj");
        info->levelInfo = label("levelInfoTitle");
        info->difficulty = label("difficulty");
        h.step();
    }
    // Expects an object that has a Text component, as every label made in SetUp does.
    static std::string of(GameObject* o) { return o->get<platform::Text>()->text; }
    float x() const { return panel->localPosition().x; }

    support::Harness h;
    GameObject* panel = nullptr;
    LevelInfoPanel* info = nullptr;
};

TEST_F(InfoPanel, TextsFollowTheGame) {
    auto& b = GameRecord::get();
    b.game.numLevel = 3;
    b.levels.gameType[3] = 1;
    b.game.myScore = 45;
    b.settings.isDiff = 1;
    // One frame is enough: no test code calls reInfo here, the panel notices the changed game by
    // itself.
    h.step();
    EXPECT_EQ(of(info->levelText), "Level: 3/7");
    EXPECT_EQ(of(info->levelInfo), "Information of Level");
    EXPECT_EQ(of(info->bonusTypeText), "Bonus Type: Double");
    EXPECT_EQ(of(info->priceBallObj), "My Score: 45");
    EXPECT_EQ(of(info->difficulty), "Difficulty: Normal");
    b.levels.gameType[3] = 2;
    b.game.myScore = 60;  // a score change triggers the refresh
    h.step();
    EXPECT_EQ(of(info->bonusTypeText), "Bonus Type: Target");
    EXPECT_EQ(of(info->priceBallObj), "My Score: 60");
}

TEST_F(InfoPanel, RussianHardDifficulty) {
    auto& b = GameRecord::get();
    b.setLanguage(1);
    b.settings.isDiff = 2;
    // Refreshes the texts at once, without waiting for a frame.
    info->reInfo();
    EXPECT_EQ(of(info->difficulty), "Сложность: Сложно");
    // A difficulty outside the known values leaves the caption with nothing after it, rather than
    // the word of the previous setting.
    b.settings.isDiff = 7;
    info->reInfo();
    EXPECT_EQ(of(info->difficulty), "Сложность: ");
}

// The block is measured from the panel's start: the request at about 0.9 s is lost, the one at
// about 1.1 s opens the panel, which rests at x = -2 when the slide ends.
TEST_F(InfoPanel, ARequestInTheFirstSecondIsIgnored) {
    h.run(0.9f);
    info->showOn();
    EXPECT_FALSE(info->isOn);
    h.run(0.2f);
    info->showOn();
    EXPECT_TRUE(info->isOn);
    h.run(0.7f);
    EXPECT_NEAR(x(), -2, 0.01);
}

// showOn works as a toggle, so the same call that opened the panel closes it. The request refused
// at 1.0 s does not restart the block; otherwise the one at 1.5 s would be refused too.
TEST_F(InfoPanel, EachToggleBlocksForOnePointFourSeconds) {
    h.run(1.1f);
    info->showOn();
    ASSERT_TRUE(info->isOn);
    h.run(1.0f);
    info->showOn();  // still blocked
    EXPECT_TRUE(info->isOn);
    h.run(0.5f);
    info->showOn();  // 1.5 s after the first
    EXPECT_FALSE(info->isOn);
    h.run(0.7f);
    EXPECT_EQ(panel->localPosition(), (platform::Vec3{1000, 0, 0}));
}

TEST_F(InfoPanel, RefusedWhilePausedOrWhenTheLevelOrGameIsOver) {
    // Waits out the block of the first second, so that the refusals below come from the game's
    // state alone.
    h.run(1.1f);
    auto& b = GameRecord::get();
    // Each row breaks one condition and leaves the other two fulfilled, which shows that every
    // condition is enough to refuse. All three values are set anew for each row.
    struct Case {
        const char* what;
        bool pause;
        int white, black;
    } cases[] = {{"paused", true, 6, 3}, {"no white ball", false, 0, 3}, {"no black ball", false, 6, 0}};
    for (auto& c : cases) {
        b.holds.onPause = c.pause;
        b.level.numActiveBall = c.white;
        b.game.numBlackBall = c.black;
        info->showOn();
        EXPECT_FALSE(info->isOn) << c.what;
    }
}

TEST_F(InfoPanel, ShowOffOnlyWhenInAndReady) {
    h.run(1.1f);
    // Unlike showOn, showOff is no toggle: on a closed panel it does nothing.
    info->showOff();
    EXPECT_FALSE(info->isOn);
    info->showOn();
    info->showOff();  // still moving in
    EXPECT_TRUE(info->isOn);
    // 1.5 s outlasts the block of 1.4 s that the opening started, so this showOff is accepted.
    h.run(1.5f);
    info->showOff();
    EXPECT_FALSE(info->isOn);
}

}  // namespace
