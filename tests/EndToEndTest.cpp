// Whole games played by the real binary through its script runner: what the
// three files hold after a lost game, a game left with "Save & End", and a
// second run that continues it and quits through the exit confirmation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Format.h"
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

}  // namespace
