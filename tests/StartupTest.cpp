// The start-up scene: the settings file and the timeline to the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/Pictures.h"
#include "game/SceneIds.h"
#include "game/SettingsFile.h"
#include "platform/Log.h"
#include "platform/Picture.h"
#include "game/BuildSettings.h"
#include "platform/Widgets.h"
#include "scenes/ArtPictures.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/GameReset.h"
#include "support/Harness.h"
#include "game/Version.h"

namespace {

// Drives the start-up scene from a settings file, or from none, to the menu, and checks what is
// left in the game record, the log and the file. A test writes its file first, then calls boot(),
// then steps frames through secondsToMenu() or its own loop, and reads the record after that. The
// record and the log are reached through global access, so tests that go through several inputs in
// one body reset them or set known values first. Other tests here skip the scene and call the
// settings functions or the stepwise picture maker directly.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        game::BuildSettings::get().serverHost.clear();
        scenes::registerScenes();
    }
    void boot() { h.engine().loadSceneNow(game::scene::kStartup); }
    // Seconds of game time from the start until the menu scene is loaded.
    float secondsToMenu() {
        // The count starts at this call, not at boot(), so a test that has already run frames must
        // add their time. The scene is looked at before each step, which gives 0 if the menu is
        // already up.
        for (int i = 0; i < 600; ++i) {
            if (h.engine().sceneIndex() == game::scene::kMenu) return i * support::Harness::kFrame;
            h.step();
        }
        // A menu not reached within 600 frames gives -1, which fails both the near-time checks and
        // the greater-than-zero check.
        return -1;
    }
    support::Harness h;
};

TEST_F(Startup, FirstRunWritesTheInitialLineAndReachesTheMenuAfter1_3Seconds) {
    boot();
    // A short run only, so the version label is looked up while the start-up scene is still the
    // current one.
    h.run(0.1f);
    auto v = h.scene().find("nver");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->get<platform::Text>()->text, game::kVersionText);
    EXPECT_NEAR(0.1f + secondsToMenu(), 1.3f, 0.05f);
    // No file was written beforehand, so this line comes from the record's initial values.
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "0&0&True&True&0&0&False&0&0&0\n");
}

// The menu's pictures were most of the frame that built it: the start-up
// screen makes them beforehand, a few a frame.
TEST_F(Startup, MakesTheMenusPicturesSoTheMenusBuildDrawsNone) {
    platform::pictures::clear();  // none left from an earlier test's menu
    boot();
    int before = 0;
    for (int i = 0; i < 600 && h.engine().sceneIndex() != game::scene::kMenu; ++i) {
        // Taken before every step, so at the end it holds the count from just before the frame
        // that loaded the menu. The comparison below therefore covers that frame and the one after
        // it.
        before = scenes::picturesDrawn();
        h.step();
    }
    ASSERT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
    h.step();
    EXPECT_EQ(scenes::picturesDrawn(), before);
}

TEST(PictureInSteps, TakesABandAStepAndAddsThePictureDrawnWhole) {
    platform::pictures::clear();
    const scenes::Drawing gear{"test.gear", [] { return art::gear(128); }};
    auto step = scenes::pictureInSteps(gear, 100);
    const auto whole = art::gear(128);
    // Starts at 1 because the call that returns true ends the loop without reaching the increment.
    int steps = 1;
    while (!step()) {
        EXPECT_EQ(platform::pictures::get("test.gear"), nullptr) << "added before it is whole";
        ++steps;
    }
    // Rows divided by the band height, rounded up: a picture 128 rows high in bands of 100 would
    // take (128 + 99) / 100 = 2 steps, the second one short.
    EXPECT_EQ(steps, (whole.h + 99) / 100);
    auto added = platform::pictures::get("test.gear");
    ASSERT_NE(added, nullptr);
    // Comparing all pixels with the picture drawn in one go would show a row lost, repeated or
    // shifted where two bands meet.
    EXPECT_EQ(added->pixels(), scenes::picture(art::gear(128))->pixels());
    // Made already (by the menu's build, say): nothing more to draw.
    const int drawn = scenes::picturesDrawn();
    EXPECT_TRUE(scenes::pictureInSteps(gear, 100)());
    EXPECT_EQ(scenes::picturesDrawn(), drawn);
}

TEST_F(Startup, ReadsEveryFieldAndGoesThroughTheSignInStep) {
    // The line ends in a carriage return and a newline, so the last field must still read as 2.
    h.writeFile("vardata_v3.svd", "2&1&False&True&3&10&True&1&3&2\r\n");
    boot();
    float t = secondsToMenu();
    // onLogin, the eighth field, is 1 here; with 0 the menu comes at 1.3 seconds, so the sign-in
    // step accounts for the other half second.
    EXPECT_NEAR(t, 1.8f, 0.05f);
    auto& b = GameRecord::get();
    EXPECT_EQ(b.settings.isDiff, 2);
    EXPECT_EQ(b.settings.isLang, 1);
    EXPECT_FALSE(b.settings.isSound);
    EXPECT_TRUE(b.settings.isMusic);
    EXPECT_EQ(b.settings.contWin, 3);
    EXPECT_EQ(b.settings.contPlay, 10);
    EXPECT_TRUE(b.settings.onRate);
    EXPECT_EQ(b.settings.onLogin, 1);
    EXPECT_EQ(b.settings.typeGame, 3);
    EXPECT_EQ(b.settings.typeGameContinue, 2);
}

TEST_F(Startup, TheLastLineDecidesAndBooleanWordsIgnoreCase) {
    // The two lines disagree on isDiff, isLang, both sound switches, contPlay, onRate and
    // typeGame, so the checks tell which one was used. The second has no newline after it and must
    // count all the same.
    h.writeFile("vardata_v3.svd", "1&0&True&True&0&0&False&0&0&0\n0&1&false&FALSE&0&5&true&0&1&0");
    boot();
    EXPECT_NEAR(secondsToMenu(), 1.3f, 0.05f);
    auto& b = GameRecord::get();
    EXPECT_EQ(b.settings.isDiff, 0);
    EXPECT_EQ(b.settings.isLang, 1);
    EXPECT_FALSE(b.settings.isSound);
    EXPECT_FALSE(b.settings.isMusic);
    EXPECT_TRUE(b.settings.onRate);
    EXPECT_EQ(b.settings.contPlay, 5);
    EXPECT_EQ(b.settings.typeGame, 1);
}

TEST_F(Startup, ABadLineKeepsTheSettingsLogsAndStillReachesTheMenu) {
    std::string huge(200000, '7');
    // In turn: nine fields, an empty line, a word that is no boolean, a letter for a number, a
    // number too big for 32 bits, a very long run of digits without a separator, and separators
    // with nothing between them.
    for (std::string line :
         {std::string("0&0&True&True&0&0&False&0&0"), std::string(""), std::string("0&0&maybe&True&0&0&False&0&0&0"),
          std::string("x&0&True&True&0&0&False&0&0&0"), std::string("0&0&True&True&0&99999999999&False&0&0&0"), huge,
          std::string("&&&&&&&&&")}) {
        support::Harness fresh;
        scenes::registerScenes();
        fresh.writeFile("vardata_v3.svd", line + "\n");
        // Several of the bad lines begin with a valid 0. If fields were stored as they were read,
        // that 0 would replace this 1 before the fault was met, so a line has to be taken whole or
        // not at all.
        GameRecord::get().settings.isDiff = 1;  // a value the bad line must not disturb
        fresh.engine().loadSceneNow(game::scene::kStartup);
        // The limit is just above the usual 1.3 seconds, so a bad line may not hold up the start
        // either.
        bool reached = fresh.runUntil([&] { return fresh.engine().sceneIndex() == game::scene::kMenu; }, 1.5f);
        EXPECT_TRUE(reached) << line.substr(0, 40);
        EXPECT_TRUE(platform::log::contains("error load")) << line.substr(0, 40);
        EXPECT_EQ(GameRecord::get().settings.isDiff, 1) << line.substr(0, 40);
        EXPECT_TRUE(GameRecord::get().settings.isSound);
    }
}

TEST_F(Startup, MoreThanTenFieldsUseTheFirstTen) {
    // The two extra fields are no valid values, so the line loads without an error only if they
    // are left out of the reading.
    h.writeFile("vardata_v3.svd", "1&0&True&False&0&0&False&0&2&0&junk&more\n");
    boot();
    EXPECT_GT(secondsToMenu(), 0);
    EXPECT_EQ(GameRecord::get().settings.isDiff, 1);
    EXPECT_FALSE(GameRecord::get().settings.isMusic);
    EXPECT_EQ(GameRecord::get().settings.typeGame, 2);
    EXPECT_FALSE(platform::log::contains("error load"));
}

TEST(SettingsLine, FollowsTheRecordFieldByField) {
    support::Harness h;
    auto& b = GameRecord::get();
    EXPECT_EQ(settingsFile::settingsLine(GameRecord::get().settings), "0&0&True&True&0&0&False&0&0&0");
    b.settings.isDiff = 2;
    b.settings.isLang = 1;
    b.settings.isSound = false;
    b.settings.contWin = 7;
    b.settings.contPlay = 12;
    b.settings.onRate = true;
    b.settings.typeGame = 3;
    b.settings.typeGameContinue = 2;
    EXPECT_EQ(settingsFile::settingsLine(GameRecord::get().settings), "2&1&False&True&7&12&True&0&3&2");
    ASSERT_TRUE(settingsFile::writeSettings(h.file("vardata_v3.svd")));
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "2&1&False&True&7&12&True&0&3&2\n");
    // Puts the record back to its initial values, so that the match below can come only from the
    // applied line.
    b.reinit();
    ASSERT_TRUE(settingsFile::applySettingsLine("2&1&False&True&7&12&True&0&3&2", GameRecord::get().settings));
    EXPECT_EQ(settingsFile::settingsLine(GameRecord::get().settings), "2&1&False&True&7&12&True&0&3&2");
}

// Files edited by hand: an editor's byte-order mark, empty lines at the end.
TEST_F(Startup, AHandEditedSettingsFileIsReadAndKeptByTheNextWrite) {
    const std::string bom = "\xEF\xBB\xBF";
    // The last text ends with a line of two spaces, which counts as empty too. Trailing empty
    // lines are passed over in the search for the last line, whereas a file with nothing but an
    // empty line is an error, as the bad-line test shows.
    for (std::string text :
         {bom + "1&1&False&False&0&4&False&0&2&0\n", std::string("1&1&False&False&0&4&False&0&2&0\n\n\n"),
          bom + "1&1&False&False&0&4&False&0&2&0\r\n\r\n  \r\n"}) {
        SCOPED_TRACE(text);
        // All three texts expect the same values, so without this reset a later one could pass on
        // what an earlier one left behind.
        support::resetGameState();
        platform::log::clear();
        h.writeFile("vardata_v3.svd", text);
        boot();
        secondsToMenu();
        EXPECT_FALSE(platform::log::contains("error load"));
        auto& b = GameRecord::get();
        EXPECT_EQ(b.settings.isDiff, 1);
        EXPECT_EQ(b.settings.isLang, 1);
        EXPECT_FALSE(b.settings.isSound);
        EXPECT_FALSE(b.settings.isMusic);
        EXPECT_EQ(b.settings.contPlay, 4);
        settingsFile::save();  // the next write keeps the player's settings
        // The mark, the carriage returns and the empty lines are gone after the write: one line
        // and one newline remain.
        EXPECT_EQ(h.readFile("vardata_v3.svd"), "1&1&False&False&0&4&False&0&2&0\n");
    }
}

// A hand-edited file: every field is brought into its range on reading, and
// the line written back from the record is in range too.
TEST(SettingsLine, OutOfRangeValuesAreClampedAndWrittenBackInRange) {
    struct Case {
        const char* line;
        const char* writtenBack;
    };
    // Not every field goes to its nearest bound. isDiff does (-5 gives 0, 1000000000 gives 2) and
    // the two counters stop at 0 and 100000000, but isLang becomes 1 for -1 as well as for 7, and
    // onLogin, typeGame and typeGameContinue fall back to 0 when too high (2, 5 and 3). The 32-bit
    // extremes are still read as numbers and then clamped, not refused.
    const Case cases[] = {
        {"1000000000&0&True&True&0&0&False&0&0&0", "2&0&True&True&0&0&False&0&0&0"},
        {"-5&7&True&True&-1&-2147483648&False&-3&-1&-9", "0&1&True&True&0&0&False&0&0&0"},
        {"1&1&True&False&2147483647&2147483646&True&2&5&3", "1&1&True&False&100000000&100000000&True&0&0&0"},
        {"2&-1&False&False&3&4&False&1&4&1", "2&1&False&False&3&4&False&1&4&1"},
    };
    support::Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GameRecord::get().reinit();
        ASSERT_TRUE(settingsFile::applySettingsLine(c.line, GameRecord::get().settings));
        EXPECT_EQ(settingsFile::settingsLine(GameRecord::get().settings), c.writtenBack);
        ASSERT_TRUE(settingsFile::writeSettings(h.file("vardata_v3.svd")));
        EXPECT_EQ(h.readFile("vardata_v3.svd"), std::string(c.writtenBack) + "\n");
    }
    // The bonus arithmetic then stays far from overflow: the game adds one to these.
    EXPECT_LT(GameRecord::get().settings.contPlay, 2147483647 / 2);
}

}  // namespace
