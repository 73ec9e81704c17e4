// The built-in player plays real games through the whole road: menu, table,
// level chart, banner window, end screens, back to the menu.
#include <gtest/gtest.h>

#include "game/SceneIds.h"
#include "app/Autoplay.h"
#include "platform/Random.h"
#include "game/BuildSettings.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/Harness.h"

namespace {

class Autoplay : public ::testing::Test {
protected:
    // The seed fixes the run so that a failure can be repeated, and clearing the host leaves the
    // game without a server address. The scenes must be registered before either test loads one by
    // its id.
    void SetUp() override {
        game::BuildSettings::get().serverHost.clear();
        platform::random::seed(11);
        scenes::registerScenes();
        app::installAutoplay();
    }
    support::Harness h;
};

TEST_F(Autoplay, OnEasyWinsLevelsAndCarriesOnThroughTheScreensBetweenThem) {
    // The saved settings must be on disk before the start-up scene loads. The first field is 0
    // here and 2 in the hard game below.
    h.writeFile("vardata_v3.svd", "0&0&True&True&0&0&False&0&0&0\n");
    h.engine().loadSceneNow(game::scene::kStartup);
    // runUntil() returns false when the limit of 400 passes first, and the message then reports
    // how far the player came.
    bool twoLevels = h.runUntil([] { return app::autoplayStats().levelsWon >= 2; }, 400);
    EXPECT_TRUE(twoLevels) << "level " << GameRecord::get().game.numLevel << " after " << app::autoplayStats().shots
                           << " shots";
    // Two wins starting from level 1 leave the game on level 3.
    EXPECT_EQ(GameRecord::get().game.numLevel, 3);
    auto& stat = *GameRecord::get().game.levelStat;
    EXPECT_GT(stat[1], 0) << "each level was played and scored, none skipped";
    EXPECT_GT(stat[2], 0);
    EXPECT_EQ(app::autoplayStats().gamesStarted, 1);
}

TEST_F(Autoplay, OnHardLosesAGameAndStartsTheNextFromTheMenu) {
    h.writeFile("vardata_v3.svd", "2&0&False&False&0&0&False&0&0&0\n");
    h.engine().loadSceneNow(game::scene::kStartup);
    // The first game counts as one start, so reaching 2 means a second game was begun after it.
    bool second = h.runUntil([] { return app::autoplayStats().gamesStarted >= 2; }, 1500);
    EXPECT_TRUE(second) << "games " << app::autoplayStats().gamesStarted << " shots " << app::autoplayStats().shots
                        << " level " << GameRecord::get().game.numLevel;
}

}  // namespace
