// The top list's file format apart from its rows: lines, ranking, the bot's
// line and the entry threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameRecord.h"
#include "game/TopListFile.h"
#include "platform/Format.h"
#include "support/Harness.h"

namespace {

class TopListFileTest : public ::testing::Test {
protected:
    // botLine and newLine write today's date into the line, so the expected texts hold only while
    // the day is pinned. TearDown releases it again for the tests that follow.
    void SetUp() override { platform::format::pinToday(platform::format::Date{2026, 7, 4}); }
    void TearDown() override { platform::format::pinToday(std::nullopt); }
    support::Harness h;  // a fresh record and data directory
    // Declared after h, so the harness is already built when the record is fetched.
    GameRecord& b = GameRecord::get();
};

TEST_F(TopListFileTest, TheBotLineAndANewGameParseBack) {
    // A line has 14 fields: score, name, date, ten level scores and the mark. The score is the sum
    // of the levels: 60+120+240+210+120+230+270 = 1250.
    EXPECT_EQ(topListFile::botLine(b), "1250&BotQuorlin&07/04/2026&60&120&240&210&120&230&270&0&0&0&0");

    b.names.namePlayer = "P&l#ay";
    *b.game.levelStat = {0, 100, 50, 0, 0, 0, 0, 0, 0, 0, 200};
    // Slot 0 of levelStat is not written; slots 1 to 10 are, and 100+50+200 gives the 350. The
    // name loses & and #, since & separates the fields. The closing 1 marks the line as new.
    std::string line = topListFile::newLine(b).value_or("");
    EXPECT_EQ(line, "350&Play&07/04/2026&100&50&0&0&0&0&0&0&0&200&1");
    auto r = topListFile::parse(line);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->score, 350);
    EXPECT_EQ(r->name(), "Play");
    EXPECT_EQ(r->date(), "07/04/2026");
    EXPECT_EQ(r->stat, *b.game.levelStat);
    EXPECT_TRUE(r->marked);
    EXPECT_EQ(topListFile::clearMark(line), "350&Play&07/04/2026&100&50&0&0&0&0&0&0&0&200&0");
}

// The name the player gave for the world top names the new line; without
// one, or with one the line cannot carry, the game's own "Player".
TEST_F(TopListFileTest, TheNameGivenForTheWorldTopNamesTheNewLine) {
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {
        {"", "Player"},                 // not asked yet
        {"Ольга", "Ольга"},
        {"R&D #1", "RD 1"},             // the separators go, as from any name
        {"&#", "Player"},               // nothing left of it
        {"BotQuorlin", "Player"},       // the bot's line would hide the player's rows
    };
    *b.game.levelStat = {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto line = topListFile::newLine(b, c.given);
        ASSERT_TRUE(line);
        auto r = topListFile::parse(*line);
        ASSERT_TRUE(r) << *line;
        EXPECT_EQ(r->name(), c.stored);
        EXPECT_EQ(*line, "100&" + std::string(c.stored) + "&07/04/2026&100&0&0&0&0&0&0&0&0&0&1");
    }
}

// The total is computed without overflow; one that an int cannot hold makes
// no line (it would fail its own parse and vanish at the next load).
TEST_F(TopListFileTest, ATotalAnIntCannotHoldMakesNoLine) {
    *b.game.levelStat = {0, 2147483647, 2147483647, 2147483647, 0, 0, 0, 0, 0, 0, 0};
    // Three times 2147483647 is 6442450941, too large for an int. The second case totals exactly
    // 2147483647, the largest value that still fits.
    EXPECT_FALSE(topListFile::newLine(b));
    *b.game.levelStat = {0, 2147483647, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto line = topListFile::newLine(b);
    ASSERT_TRUE(line);
    EXPECT_TRUE(topListFile::parse(*line)) << *line;
}

TEST_F(TopListFileTest, LinesThatAreNotRecordsDoNotParse) {
    // Each line departs from a valid record at one point: no text at all, the mark missing,
    // letters for the score, letters for the mark.
    for (const char* bad : {"", "1250&Bot&07/04/2026&60&120&240&210&120&230&270&0&0&0",  // 13 fields
                            "x&Bot&07/04/2026&60&120&240&210&120&230&270&0&0&0&0",
                            "1250&Bot&07/04/2026&60&120&240&210&120&230&270&0&0&0&one"})
        EXPECT_FALSE(topListFile::parse(bad)) << bad;
}

TEST_F(TopListFileTest, RankingPutsTheBestFirstAndRewritesScoresPlain) {
    auto ranked = topListFile::ranked({"0300&A&07/04/2026&300&0&0&0&0&0&0&0&0&0&0",
                                       "garbage",
                                       "1250&BotQuorlin&07/04/2026&60&120&240&210&120&230&270&0&0&0&0",
                                       "900&B&07/04/2026&900&0&0&0&0&0&0&0&0&0&1&extra"});
    // Four lines go in and three come out, because "garbage" is dropped. "0300" ranks as the
    // number 300 and is written back that way, and the surplus field after the mark is cut.
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].substr(0, 15), "1250&BotQuorlin");
    EXPECT_EQ(ranked[1], "900&B&07/04/2026&900&0&0&0&0&0&0&0&0&0&1");
    EXPECT_EQ(ranked[2], "300&A&07/04/2026&300&0&0&0&0&0&0&0&0&0&0");
}

TEST_F(TopListFileTest, EntryThresholdIsTheLineAfterTheFirstTwenty) {
    // Scores fall by 10 from 1000, so the 21st, at index 20, is 1000 - 200 = 800. With only 20
    // scores there is no such line and the threshold is 0.
    auto scores = [](int n) {
        std::vector<int> s;
        for (int i = 0; i < n; ++i) s.push_back(1000 - i * 10);
        return s;
    };
    EXPECT_EQ(topListFile::entryThreshold(scores(20), 20), 0);
    EXPECT_EQ(topListFile::entryThreshold(scores(21), 20), 800);
    EXPECT_EQ(topListFile::entryThreshold(scores(25), 20), 800);
    EXPECT_EQ(topListFile::entryThreshold({}, 20), 0);
}

TEST_F(TopListFileTest, TheFileIsEveryLineWithItsLineFeedAndReadsBack) {
    std::string path = h.file(b.names.fileRecord);
    // The empty string in the middle is left out of the file. On reading, a blank line is passed
    // over without being counted, so skipped is 1 for "bad line" alone.
    ASSERT_TRUE(topListFile::write(path, {topListFile::botLine(b), "", "5&P&07/04/2026&5&0&0&0&0&0&0&0&0&0&1"}));
    EXPECT_EQ(h.readFile(b.names.fileRecord),
              "1250&BotQuorlin&07/04/2026&60&120&240&210&120&230&270&0&0&0&0\n"
              "5&P&07/04/2026&5&0&0&0&0&0&0&0&0&0&1\n");

    h.writeFile(b.names.fileRecord, topListFile::botLine(b) + "\n\nbad line\n");
    auto c = topListFile::read(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lines, std::vector<std::string>{topListFile::botLine(b)});
    EXPECT_EQ(c->skipped, 1);
    EXPECT_FALSE(topListFile::read(h.file("missing.svd")));
}

}  // namespace
