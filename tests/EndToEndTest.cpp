// Whole games played by the real binary through its script runner: what the
// three files hold after a lost game, a game left with "Save & End", and a
// second run that continues it and quits through the exit confirmation.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "table/Ball.h"
#include "support/GameProcess.h"
#include "support/Harness.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    auto out = platform::format::split(text, '\n');
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

TEST(EndToEnd, ALostGameEntersTheTopListAndASavedGameSurvivesARestart) {
    support::Harness h;
    std::string data = h.dataDir() + "/data";
    std::string out;
    int code = support::runGame("--headless --fast --seed 1 --data-dir " + data + " --script " +
                                    support::sourceFile("tests/scripts/menu-road-1.script"),
                                out);
    ASSERT_EQ(code, 0) << out;

    auto top = lines(h.readFile("data/topdata_v3.svd"));
    ASSERT_EQ(top.size(), 2u) << "the bot and the lost game";
    auto bot = platform::format::split(top[0], '&');
    auto game = platform::format::split(top[1], '&');
    ASSERT_EQ(bot.size(), 14u);
    ASSERT_EQ(game.size(), 14u);
    EXPECT_EQ(bot[1], "BotQuorlin");
    EXPECT_EQ(game[1], "Player");
    EXPECT_GT(platform::format::parseInt(game[0]).value_or(0), 0) << "lost with a score";
    EXPECT_EQ(game[13], "1") << "the newest line is marked";

    auto save = h.readFile("data/gamedata_v3.svd");
    auto fields = platform::format::split(lines(save).at(0), '&');
    ASSERT_EQ(fields.size(), 50u) << save;
    EXPECT_EQ(fields[16], "1") << "saved on level 1";
    EXPECT_EQ(fields[14], "3") << "with three black balls";
    for (int i = 30; i <= 38; ++i) EXPECT_TRUE(fields[i] == "True" || fields[i] == "False") << fields[i];
    EXPECT_EQ(lines(h.readFile("data/vardata_v3.svd")).size(), 1u);

    out.clear();
    code = support::runGame("--headless --fast --seed 2 --data-dir " + data + " --script " +
                                support::sourceFile("tests/scripts/menu-road-2.script"),
                            out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(h.readFile("data/gamedata_v3.svd"), "0\n") << "continuing uses the saved game up";
    auto settings = platform::format::split(lines(h.readFile("data/vardata_v3.svd")).at(0), '&');
    EXPECT_EQ(settings.size(), 10u);
    EXPECT_EQ(lines(h.readFile("data/topdata_v3.svd")).size(), 2u) << "the top list is kept";
}

// Mean brightness of a screenshot, 0 to 255.
double brightness(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return -1;
    double sum = 0;
    auto px = static_cast<const Uint8*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = px + y * rgba->pitch + x * 4;
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    double mean = sum / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    return mean;
}

// Near-white pixels (the popup's and the panels' text) in a band of a
// screenshot's rows, given as fractions of its height from the top.
int whitePixelsInRows(const std::string& png, double top, double bottom) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return -1;
    int n = 0;
    auto px = static_cast<const Uint8*>(rgba->pixels);
    for (int y = static_cast<int>(top * rgba->h); y < static_cast<int>(bottom * rgba->h); ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = px + y * rgba->pitch + x * 4;
            n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    SDL_FreeSurface(rgba);
    return n;
}

// The winner screen's only word of the win bonus is the popup it sends: the
// popup's text stands above the panel, not dimmed behind it.
TEST(EndToEnd, TheWinBonusPopupIsDrawnAboveTheWinnerScreen) {
    support::Harness h;
    std::string data = h.dataDir() + "/data", shots = h.dataDir() + "/shots";
    std::filesystem::create_directories(data);
    // Level 7, one ball left in front of a corner pocket, three black balls, a level record.
    h.writeFile("data/gamedata_v3.svd",
                "-220&-220&-500&-500&-500&-500&-500&250&380&100&150&200&250&300&3&3&7&1&1&5&0&0&0&0&2600&100&0&0&0&"
                "1&False&False&True&False&False&False&False&False&False&0&120&150&130&160&140&110&0&0&0&0\n");
    h.writeFile("data/vardata_v3.svd", "0&0&True&True&0&0&False&0&0&0\n");
    std::string out;
    int code = support::runGame("--headless --fast --seed 3 --window-size 360x640 --data-dir " + data +
                                    " --screenshots " + shots + " --script " +
                                    support::sourceFile("tests/scripts/winner-popup.script"),
                                out);
    ASSERT_EQ(code, 0) << out;
    // The band between the Continue button and the panel's foot, where the
    // popup stands: its white letters show there only when drawn on top.
    int white = whitePixelsInRows(shots + "/win-bonus.png", 0.58, 0.68);
    ASSERT_GE(white, 0) << out;
    EXPECT_GT(white, 300) << "the popup's text is bright above the winner panel";
    // The rows of the gold star: no white letters over it.
    EXPECT_LT(whitePixelsInRows(shots + "/win-bonus.png", 0.22, 0.32), 20) << "the star is left clear";
}

// Every ball of a saved game stands on the table or at its pocketed ball's parking point.
void expectEveryBallOnTheTableOrInAPocket(const std::string& save) {
    auto f = platform::format::split(lines(save).at(0), '&');
    ASSERT_EQ(f.size(), 50u) << save;
    for (int i = 0; i < 7; ++i) {
        float x = platform::format::parseReal(f[i]).value_or(1e9f);
        float y = platform::format::parseReal(f[7 + i]).value_or(1e9f);
        bool onTable = std::abs(x) < 240 && std::abs(y) < 480;
        bool parked = i > 0 && x == Ball::kParkX && y == Ball::kParkStep * static_cast<float>(i);
        EXPECT_TRUE(onTable || parked) << "ball " << i << " at " << x << ", " << y;
    }
}

TEST(EndToEnd, APauseAndAStrikeWhileALevelLoadsDoNothing) {
    support::Harness h;
    std::string data = h.dataDir() + "/data", shots = h.dataDir() + "/shots";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::filesystem::remove_all(shots);
        std::string out;
        int code = support::runGame("--headless --fast --seed 1 --data-dir " + data + " --screenshots " + shots +
                                        " --script " +
                                        support::sourceFile("tests/scripts/loading-pause-" + std::to_string(run) + ".script"),
                                    out);
        ASSERT_EQ(code, 0) << out;
        // The cover is up just before its usual time and gone just after it.
        double covered = brightness(shots + "/loading-covered.png"), lifted = brightness(shots + "/loading-lifted.png");
        ASSERT_GT(covered, 0) << out;
        EXPECT_GT(lifted, covered * 1.5) << "the table shows once the level has loaded";
        auto save = h.readFile("data/gamedata_v3.svd");
        expectEveryBallOnTheTableOrInAPocket(save);
        auto f = platform::format::split(lines(save).at(0), '&');
        EXPECT_EQ(f[19], std::to_string(run)) << "one shot a run, the one after the loading (the level's count goes on)";
    }
}

// The settings file after the process has ended without the exit dialog, or through the pause window's Exit.
TEST(EndToEnd, SettingsReachTheFileWhenTheyChange) {
    support::Harness h;
    auto run = [&](const std::string& data, const char* script) {
        std::string out;
        int code = support::runGame("--headless --fast --seed 1 --data-dir " + h.dataDir() + "/" + data + " --script " +
                                        support::sourceFile(std::string("tests/scripts/") + script),
                                    out);
        EXPECT_EQ(code, 0) << out;
        return out;
    };
    run("menu", "settings-menu.script");
    EXPECT_EQ(h.readFile("menu/vardata_v3.svd"), "2&1&False&True&0&0&False&0&0&0\n") << "Hard, Russian, sound off";

    run("pause", "settings-pause.script");
    EXPECT_EQ(h.readFile("pause/vardata_v3.svd"), "0&0&True&False&0&1&False&0&0&0\n") << "music off in the pause window";

    std::string out = run("exit", "pause-exit.script");
    EXPECT_NE(out.find("Quit"), std::string::npos) << out;
    EXPECT_EQ(out.find("quit.png"), std::string::npos) << "the game left by its Exit, not by the script's guard";
    EXPECT_EQ(h.readFile("exit/vardata_v3.svd"), "0&0&True&True&0&1&False&0&0&0\n")
        << "the pause window's Exit writes the settings: the game started is counted";
}

// A Random game left with "Save & End", then the process ended from outside
// (SIGTERM, or Ctrl-C's SIGINT; SDL makes both the quit event a window's
// close button sends): the settings file keeps the saved level's bonus type,
// so the continued game plays the same level type.
TEST(EndToEnd, EndedFromOutsideAfterSaveAndEndTheSettingsKeepTheBonusType) {
    support::Harness h;
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const std::string data = h.dataDir() + "/data" + std::to_string(signal), log = data + ".log";
        pid_t pid = support::spawnGame({{"--headless", "--fast", "--seed", "1", "--data-dir", data, "--script",
                                         support::sourceFile("tests/scripts/random-save-end.script")},
                                        {},
                                        {},
                                        {},
                                        log});
        ASSERT_GT(pid, 0);
        // The saved game is written on the way into the menu.
        bool inMenu = false;
        for (int i = 0; i < 3000 && !inMenu; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            inMenu = text.find("записываем новое состояние") != std::string::npos;
        }
        ASSERT_TRUE(inMenu);
        ASSERT_EQ(::kill(pid, signal), 0);
        auto exit = support::waitGame(pid);
        EXPECT_TRUE(exit.exited && exit.code == 0) << "signal " << exit.signal;
        auto settings = platform::format::split(lines(h.readFile("data" + std::to_string(signal) + "/vardata_v3.svd")).at(0), '&');
        ASSERT_EQ(settings.size(), 10u);
        EXPECT_EQ(settings[8], "3") << "a Random game";
        EXPECT_TRUE(settings[9] == "1" || settings[9] == "2") << "the saved level's bonus type, not " << settings[9];
        EXPECT_EQ(settings[5], "1") << "the game started is counted";
    }
}

// A process that ends before the start-up has read the settings has nothing
// of its own to keep: the player's file stays as it was.
TEST(EndToEnd, AStartCutShortLeavesTheSettingsFileAlone) {
    support::Harness h;
    const std::string mine = "2&1&False&False&5&7&True&0&2&0\n";
    h.writeFile("vardata_v3.svd", mine);
    std::string out;
    ASSERT_EQ(support::runGame("--headless --fast --quit-after 0.3 --data-dir " + h.dataDir(), out), 0) << out;
    EXPECT_EQ(h.readFile("vardata_v3.svd"), mine);
}

}  // namespace

namespace {

// Touch alone: a game broken with the full ruler and left through the table's
// pause button and "Save & End"; another lost through three soft strikes.
TEST(EndToEnd, TouchGamesSaveThroughThePauseButtonAndLoseThroughFouls) {
    support::Harness h;
    std::string data = h.dataDir() + "/saved";
    std::string out;
    int code = support::runGame("--headless --fast --seed 1 --data-dir " + data + " --script " +
                                    support::sourceFile("tests/scripts/touch-pause-save.script"),
                                out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    auto fields = platform::format::split(lines(h.readFile("saved/gamedata_v3.svd")).at(0), '&');
    ASSERT_EQ(fields.size(), 50u);
    EXPECT_EQ(fields[16], "1") << "saved on level 1";
    EXPECT_EQ(fields[14], "3") << "no black ball lost by the break";
    EXPECT_EQ(fields[19], "1") << "after one shot";

    out.clear();
    data = h.dataDir() + "/lost";
    code = support::runGame("--headless --fast --seed 1 --data-dir " + data + " --script " +
                                support::sourceFile("tests/scripts/touch-game-over.script"),
                            out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(lines(h.readFile("lost/gamedata_v3.svd")), std::vector<std::string>{"0"}) << "a lost game leaves no saved game";
    // The foul's log line, once for each of the three black balls.
    size_t fouls = 0;
    for (size_t at = out.find("небыло удара"); at != std::string::npos; at = out.find("небыло удара", at + 1)) ++fouls;
    EXPECT_EQ(fouls, 3u) << out;
}

}  // namespace
