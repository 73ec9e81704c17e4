// The local top list: the file, the order, the threshold, the visible rows,
// the two resets and one line's chart; damaged files never cost a score.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "menu/TopList.h"
#include "menu/TopListRow.h"
#include "platform/Animator.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "game/WorldRating.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/screens/GameOverScreen.h"

namespace {

using platform::GameObject;

// The bot's line for the day that SetUp pins. Its score is the sum of its ten level fields,
// 60+120+240+210+120+230+270 = 1250, and the last field is the mark. A test that lets the list
// create its own file can compare with this text only because the date is fixed.
const char* kBot = "1250&BotQuorlin&07/04/2026&60&120&240&210&120&230&270&0&0&0&0";

// Stands in for the main menu and the level chart: remembers what it was asked.
struct Listener {
    int reLoads = 0, contButs = 0;
    // Kept as a list rather than as the last value, so a test can check that a tap opened one zone
    // and no second one.
    std::vector<int> zones;
    std::vector<int> chart;
    void reloadSettings() { ++reLoads; }
    void continueButtonState() { ++contButs; }
    void selectZone(int z) { zones.push_back(z); }
    void showMenuStatistic(const std::vector<int>& line) { chart = line; }
    // Messages are sent by operation name, so these strings must stay equal to the names the list
    // sends. A renamed method still has to keep its old string here.
    static constexpr auto operations = platform::ops(
        "reloadSettings", &Listener::reloadSettings,
        "continueButtonState", &Listener::continueButtonState,
        "selectZone", &Listener::selectZone,
        "showMenuStatistic", &Listener::showMenuStatistic);
};

// Builds one file line: score, name, date, ten levels, mark. Short level lists are padded with
// zeros and longer ones are cut, so line(300, "Player", {100, 200}, 1) has 100, 200, eight zeros
// and the mark 1. The score is not computed from the levels, so a test may let the two differ.
std::string line(int score, const std::string& name, std::vector<int> levels = {}, int mark = 0,
                 const std::string& date = "07/04/2026") {
    levels.resize(10, 0);
    std::string s = std::to_string(score) + "&" + name + "&" + date;
    for (int v : levels) s += "&" + std::to_string(v);
    return s + "&" + std::to_string(mark);
}

// Keeps empty pieces between two separators but drops an empty last one: "a\n\nb\n" gives "a", ""
// and "b". A file whose last line ends in a line feed therefore yields exactly its number of
// lines, while a stray blank line inside it would still be counted.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Sets up just the objects that TopList is linked to, with listeners in place of the menu and the
// chart. A test writes the file, perhaps finishes a game, and then calls visit(), which lets the
// list read, add and draw. The results are read back from the file, the rows and GameRecord.
class TopListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // New lines carry today's date, so it must be fixed before a test compares a whole line.
        // TearDown releases it again for the tests that follow.
        platform::format::pinToday(platform::format::Date{2026, 7, 4});
        auto& s = h.scene();
        menu = &s.create("mainMenu");
        listener = &menu->add<Listener>();
        stat = &s.create("myStatistic");
        stat->add<Listener>();
        date = &s.create("myDataText");
        date->add<platform::Text>();
        empty = &s.create("emptyText");
        // Starts hidden, so a test that finds it active knows the list itself has shown it.
        empty->setActive(false);
        list = &s.create("scoreScrollList");

        // The template stands outside the scroll list and is inactive, so rows() does not count
        // it. The rows a test sees are copies of it.
        tmpl = &s.create("scoreEntryPanel");
        tmpl->setActive(false);
        tmpl->setLocalPosition(platform::Vec2{0, 300});
        tmpl->add<platform::Rect>();
        tmpl->add<platform::Image>();
        tmpl->add<platform::Button>();
        // The row's texts are found by these child names, both here in text() and in the tests, so
        // the names are part of the contract.
        for (const char* n : {"playerName", "playerScore", "ListNumber"}) s.create(n, tmpl).add<platform::Text>();
        auto& anim = s.create("myGraph", tmpl).add<platform::Animator>();
        // The clip's function does nothing, because the tests look only at which state is current
        // and at the animator's speed: 1 for a marked row, 0 for an unmarked one.
        anim.states.push_back({"StrelkaGraph", 1, true, [](GameObject&, float) {}});

        auto& keeper = s.create("localrating");
        // The links are filled in before the first engine step, which comes only with visit() or
        // an explicit step in a test.
        rec = &keeper.add<TopList>();
        rec->mainMenu = menu;
        rec->scoreEntryPanel = tmpl;
        rec->scoreScrollList = list;
        rec->myStatistic = stat;
        rec->myDataText = date;
        rec->emptyText = empty;
        // Added last because it needs the keeper object, which is created after the template.
        // Through this link a tap on a row reaches the list.
        tmpl->add<TopListRow>().localrating = &keeper;
    }
    void TearDown() override { platform::format::pinToday(std::nullopt); }

    // The menu scene's first second: list read at 0.5 s, a new record's list 0.5 s later.
    void visit() { h.run(1.2f); }
    void writeLines(const std::vector<std::string>& lines) {
        std::string t;
        for (auto& l : lines) t += l + "\n";
        h.writeFile("topdata_v3.svd", t);
    }
    std::vector<std::string> fileLines() { return split(h.readFile("topdata_v3.svd"), '\n'); }
    // Children already destroyed but still attached are left out; otherwise the old rows could be
    // counted with the new ones after a reset.
    std::vector<GameObject*> rows() {
        std::vector<GameObject*> out;
        for (auto c : list->children())
            if (!c->destroyed()) out.push_back(c);
        return out;
    }
    // Precondition: the row has a child of this name with a Text. Nothing checks for null here,
    // and the template built in SetUp provides all three.
    static std::string text(GameObject* row, const char* child) {
        return row->findChild(child)->get<platform::Text>()->text;
    }
    // Leaves a finished game for the next visit to pick up. levels[0] goes to index 1, because
    // levels count from 1 and slot 0 stays as it was created, so at most ten values fit. The state
    // "onsave" is what asks the list to add the game; it becomes "onload" once the line is stored.
    void finishGame(std::vector<int> levels) {
        auto& b = GameRecord::get();
        b.game.levelStat = std::make_shared<GameRecord::LevelScores>();
        for (size_t i = 0; i < levels.size(); ++i) (*b.game.levelStat)[i + 1] = levels[i];
        b.run.onSaveTop = "onsave";
    }

    support::Harness h;
    // Plain pointers into the scene, which owns the objects. They are valid only while the harness
    // above lives.
    GameObject *menu{}, *stat{}, *date{}, *empty{}, *list{}, *tmpl{};
    Listener* listener{};
    TopList* rec{};
};

TEST_F(TopListTest, FirstVisitCreatesTheBotLineAndShowsAnEmptyList) {
    visit();
    EXPECT_EQ(h.readFile("topdata_v3.svd"), std::string(kBot) + "\n");
    EXPECT_TRUE(platform::log::contains("create new recordfile"));
    // The bot has a line in the file but no row on the screen, so a file with only the bot counts
    // as an empty list.
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(empty->activeSelf());
    auto& b = GameRecord::get();
    // While the bot leads, the top bars keep their initial values, and its 1250 points do not
    // count as the player's best record.
    EXPECT_EQ(b.top.levelStatTop, b.top.levelStatTopFirst);
    EXPECT_EQ(b.top.score20, 0);
    EXPECT_EQ(b.top.bestRecord, 0);
    EXPECT_EQ(listener->reLoads, 1);
}

// The game's total is 100 + 200 = 300, below the bot's 1250, so it becomes the file's second line.
TEST_F(TopListTest, AGameBelowTheBotEntersSecondMarkedWithAMovingGraph) {
    writeLines({kBot});
    finishGame({100, 200});
    visit();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kBot);
    EXPECT_EQ(lines[1], line(300, "Player", {100, 200}, 1));
    EXPECT_EQ(GameRecord::get().run.onSaveTop, "onload");

    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    // Numbering skips the bot, so the second line of the file is shown as number 1.
    EXPECT_EQ(text(r[0], "ListNumber"), "1.");
    EXPECT_EQ(text(r[0], "playerName"), "Player");
    // The screen pads the score to four digits, while the file holds plain 300.
    EXPECT_EQ(text(r[0], "playerScore"), "0300");
    EXPECT_EQ(r[0]->get<platform::Image>()->color, TopListRow::kWhite);
    auto anim = r[0]->findChild("myGraph")->get<platform::Animator>();
    EXPECT_EQ(anim->current(), "StrelkaGraph");
    EXPECT_FLOAT_EQ(anim->speed, 1.0f);
    EXPECT_EQ(GameRecord::get().top.bestRecord, 300);
    EXPECT_FALSE(empty->activeSelf());
    EXPECT_EQ(GameRecord::get().top.levelStatTop, GameRecord::get().top.levelStatTopFirst);
}

// Four levels of 300 and one of 100 make 1300, just above the bot's 1250. With a player's line in
// first place, the top bars take that line's level scores, indexed from 1, and levels not reached
// read 0.
TEST_F(TopListTest, AGameAboveTheBotLeadsTheListAndSetsTheTopBars) {
    writeLines({kBot});
    finishGame({300, 300, 300, 300, 100});
    visit();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line(1300, "Player", {300, 300, 300, 300, 100}, 1));
    EXPECT_EQ(lines[1], kBot);
    auto& b = GameRecord::get();
    EXPECT_EQ(b.top.bestRecord, 1300);
    EXPECT_EQ(b.top.levelStatTop[1], 300);
    EXPECT_EQ(b.top.levelStatTop[5], 100);
    EXPECT_EQ(b.top.levelStatTop[6], 0);
}

TEST_F(TopListTest, NamesLoseTheSeparatorCharacters) {
    writeLines({kBot});
    GameRecord::get().names.namePlayer = "A&B#C";
    finishGame({10});
    visit();
    // Ten points rank below the bot, so the new line is at index 1.
    EXPECT_EQ(fileLines()[1], line(10, "ABC", {10}, 1));
}

// Once the player gave a name for the world top, the local list's new rows
// carry it too; the rows written before keep theirs.
TEST_F(TopListTest, TheNameGivenForTheWorldTopNamesTheNewRows) {
    writeLines({kBot, line(300, "Player", {300}, 0)});
    // The name has to be stored before the visit, because the new line is made during it.
    ASSERT_TRUE(worldRating::setPlayerName("Ольга"));
    finishGame({500});
    visit();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], line(500, "Ольга", {500}, 1));
    EXPECT_EQ(lines[2], line(300, "Player", {300}, 0));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(text(r[0], "playerName"), "Ольга");
    EXPECT_EQ(text(r[1], "playerName"), "Player");
}

// The file has a marked line but no new game is waiting, so its row is drawn black with a still
// graph. The visit does not write the file, which is why the mark is still 1 there.
TEST_F(TopListTest, TheMarkLastsOneVisitInMemoryAndStaysInTheFile) {
    writeLines({kBot, line(300, "Player", {300}, 1)});
    visit();
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->get<platform::Image>()->color, TopListRow::kBlack);
    EXPECT_FLOAT_EQ(r[0]->findChild("myGraph")->get<platform::Animator>()->speed, 0.0f);
    EXPECT_EQ(fileLines()[1], line(300, "Player", {300}, 1));
}

TEST_F(TopListTest, AStoredScoreWithLeadingZerosIsRewrittenPlain) {
    writeLines({kBot, "0300&Other&01/02/2026&300&0&0&0&0&0&0&0&0&0&0"});
    // The new game is what makes the list write its file; the older line gets its plain score in
    // that same write.
    finishGame({50});
    visit();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "300&Other&01/02/2026&300&0&0&0&0&0&0&0&0&0&0");
    EXPECT_EQ(lines[2], line(50, "Player", {50}, 1));
}

TEST_F(TopListTest, EntryThresholdIsTheScoreOfThe21stLine) {
    struct Case {
        int lines;
        int score20;
    };
    for (Case c : {Case{20, 0}, Case{21, 1800}, Case{25, 1800}}) {
        SCOPED_TRACE(c.lines);
        std::vector<std::string> lines;
        // Scores fall by 10 a line, so the 21st line has 2000 - 10 * 20 = 1800. With 20 lines
        // there is no 21st and the threshold is 0; with 25 the further lines change nothing.
        for (int i = 0; i < c.lines; ++i) lines.push_back(line(2000 - 10 * i, "P" + std::to_string(i), {100}));
        writeLines(lines);
        // Called directly, without the timing of a menu visit, so that each case only replaces the
        // file and reads it again.
        rec->loadListRecord();
        EXPECT_EQ(GameRecord::get().top.score20, c.score20);
    }
}

// Of five lines the first four stay: 1500, the bot, 900 and 800. That leaves the player's best
// three, and 700 goes.
TEST_F(TopListTest, ResetWithoutTopThreeKeepsFourLinesBotIncluded) {
    writeLines({line(1500, "Player", {1500}), kBot, line(900, "Player", {900}), line(800, "Player", {800}),
                line(700, "Player", {700})});
    visit();
    rec->resetAllRatingsW3();
    h.step();
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], kBot);
    EXPECT_EQ(lines[3], line(800, "Player", {800}));
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(text(r[2], "ListNumber"), "3.");
    EXPECT_EQ(text(r[2], "playerScore"), "0800");
}

TEST_F(TopListTest, ResetWithoutTopThreeLeavesThreeLinesAlone) {
    // Three lines are fewer than the four that the reset keeps. The whole text is compared, so a
    // reset that rewrote the file in another form, or cleared the mark, would fail.
    std::string before = std::string(kBot) + "\n" + line(900, "Player", {900}, 1) + "\n" + line(80, "X", {80}) + "\n";
    h.writeFile("topdata_v3.svd", before);
    visit();
    rec->resetAllRatingsW3();
    h.step();
    EXPECT_EQ(h.readFile("topdata_v3.svd"), before);
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(TopListTest, ResetAllLeavesOnlyTheBot) {
    writeLines({line(1500, "Player", {1500}), kBot, line(900, "Player", {900})});
    visit();
    rec->resetAllRatings();
    h.step();
    EXPECT_EQ(h.readFile("topdata_v3.svd"), std::string(kBot) + "\n");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(empty->activeSelf());
    // With only the bot left there is no player's score, so the best record goes back to 0.
    EXPECT_EQ(GameRecord::get().top.bestRecord, 0);
}

TEST_F(TopListTest, TappingARowShowsItsChartAndDateInTheChosenLanguage) {
    // The levels add up to 340 while the score says 300, so the chart checked below must come from
    // the level fields and not from the score.
    writeLines({kBot, line(300, "Player", {100, 200, 0, 0, 0, 0, 0, 0, 0, 40}, 0, "07/04/2026")});
    visit();
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    auto& b = GameRecord::get();

    b.settings.isLang = 0;
    b.setLanguage(0);
    r[0]->get<platform::Button>()->onClick();  // the copy's own button, not the template's
    EXPECT_EQ(date->get<platform::Text>()->text, "Date: 07/04/2026");
    ASSERT_EQ(listener->zones, std::vector<int>{7});
    // Slot 0 stays 0 and levels 1 to 10 follow, so the last field, 40, is at index 10. The mark is
    // not passed on.
    EXPECT_EQ(stat->get<Listener>()->chart, (std::vector<int>{0, 100, 200, 0, 0, 0, 0, 0, 0, 0, 40}));

    b.settings.isLang = 1;
    b.setLanguage(1);
    rec->showLineChart(1);
    // The stored month/day/year is turned to day/month/year for display: 07/04 becomes 04/07.
    EXPECT_EQ(date->get<platform::Text>()->text, "Дата: 04/07/2026");
}

TEST_F(TopListTest, ManyRowsScrollInsideTheWindow) {
    std::vector<std::string> lines{kBot};
    // Scores run from 900 down to 886, all below the bot, so row i is the line made with the same
    // i.
    for (int i = 0; i < 15; ++i) lines.push_back(line(900 - i, "P", {900 - i}));
    writeLines(lines);
    visit();
    auto r = rows();
    ASSERT_EQ(r.size(), 15u);
    auto visible = [&] {
        int n = 0;
        for (auto row : r) n += row->activeSelf();
        return n;
    };
    EXPECT_EQ(visible(), TopList::kVisibleRows);
    EXPECT_FALSE(r[10]->activeSelf());
    // Far more than 15 rows can scroll: the window has to stop with the last row in view and still
    // be full, not run past the end.
    rec->scrollRows(100);
    EXPECT_TRUE(r[14]->activeSelf());
    EXPECT_FALSE(r[0]->activeSelf());
    EXPECT_EQ(visible(), TopList::kVisibleRows);
}

// Damaged files: the menu still comes up, bad lines are skipped, nothing
// out of range is indexed, and a file that cannot be read is never overwritten.
struct DamagedCase {
    // Also becomes part of the test's name, so two cases must not share a text.
    const char* what;
    // A std::string rather than a C string, because one case holds a zero byte and is built with
    // an explicit length.
    std::string content;
    size_t rows;
};

class DamagedTopList : public TopListTest, public ::testing::WithParamInterface<DamagedCase> {};

// The cases differ in what makes a line bad: too few fields, text for a number, or 99999999999,
// which an int cannot hold. An unusual date or extra fields do not cost the line its row.
TEST_P(DamagedTopList, SkipsBadLinesAndKeepsTheGoodOnes) {
    const auto& c = GetParam();
    h.writeFile("topdata_v3.svd", c.content);
    visit();
    EXPECT_EQ(rows().size(), c.rows);
    EXPECT_EQ(empty->activeSelf(), c.rows == 0);
    // Clicking every row and asking for lines out of range stays in bounds.
    for (auto r : rows()) r->get<platform::Button>()->onClick();
    rec->showLineChart(-1);
    rec->showLineChart(1000);
}

// In the cases that put a bad line before it, this line is the one row expected, which shows that
// reading goes on after the bad line.
const std::string kGood = line(300, "Player", {300});

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTopList,
    ::testing::Values(DamagedCase{"empty file", "", 0}, DamagedCase{"only line ends", "\n\r\n\n", 0},
                      DamagedCase{"short line", "300&Player\n" + kGood + "\n", 1},
                      DamagedCase{"score not a number", "abc&P&07/04/2026&1&0&0&0&0&0&0&0&0&0&0\n" + kGood + "\n", 1},
                      DamagedCase{"level not a number", "300&P&07/04/2026&x&0&0&0&0&0&0&0&0&0&0\n" + kGood + "\n", 1},
                      DamagedCase{"huge number", "99999999999&P&d&1&0&0&0&0&0&0&0&0&0&0\n" + kGood + "\n", 1},
                      DamagedCase{"odd date", "300&P&2026&300&0&0&0&0&0&0&0&0&0&0\n", 1},
                      DamagedCase{"extra fields", kGood + "&7&8\n", 1},
                      DamagedCase{"binary bytes", std::string("\0\x01\xff&&&\n", 7) + kGood + "\n", 1}),
    [](const auto& info) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so "short line" becomes
        // "short_line". The cast matters because isalnum is undefined for negative char values.
        for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(TopListTest, ANewGameOnADamagedFileKeepsEveryGoodLine) {
    h.writeFile("topdata_v3.svd", std::string(kBot) + "\n\nbroken\n" + line(900, "Old", {900}) + "\n");
    finishGame({100});
    visit();
    auto lines = fileLines();
    // Four lines were written, two of them blank or broken. Saving the new game drops these two
    // and adds one, which makes three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kBot);
    EXPECT_EQ(lines[1], line(900, "Old", {900}));
    EXPECT_EQ(lines[2], line(100, "Player", {100}, 1));
}

TEST_F(TopListTest, AFileTooLargeToReadIsKeptAndTheListStaysEmpty) {
    // Grows to at least 3 MiB out of valid lines, so it is the size alone that makes the list
    // refuse the file.
    std::string big;
    while (big.size() < (3u << 20)) big += line(900, "Old", {900}) + "\n";
    h.writeFile("topdata_v3.svd", big);
    finishGame({100});
    visit();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(empty->activeSelf());
    EXPECT_TRUE(rec->recordUnreadable());
    EXPECT_EQ(GameRecord::get().top.levelStatTop, GameRecord::get().top.levelStatTopFirst);
    // A reset rewrites the file from what was read. Here nothing was read, so it must leave the
    // file alone; otherwise all the scores would be lost.
    rec->resetAllRatingsW3();
    h.step();
    EXPECT_EQ(h.readFile("topdata_v3.svd"), big);  // not a single score lost
    EXPECT_EQ(GameRecord::get().run.onSaveTop, "onsave");  // the result waits for a readable list
}

// A full list through whole games: the menu reads it, a new game is played on
// the table and ends on the game-over screen, the next menu visit adds it or not.
class FullTopList : public ::testing::Test {
protected:
    void SetUp() override {
        platform::format::pinToday(platform::format::Date{2026, 7, 4});
        // The scenes have to be registered before playAndLose loads them by index.
        scenes::registerScenes();
        std::string t;
        // The scores run from 2000 to 1760 without a bot line, so the 21st line, i = 20, has 1800.
        for (int i = 0; i < 25; ++i) t += line(2000 - 10 * i, "P" + std::to_string(i), {2000 - 10 * i}) + "\n";
        h.writeFile("topdata_v3.svd", t);
    }
    void TearDown() override { platform::format::pinToday(std::nullopt); }
    // A new game that ends with this score on level 1, finished from the game-over screen.
    void playAndLose(int score) {
        h.engine().loadSceneNow(game::scene::kMenu);
        // Long enough for the list to be read, which sets the threshold checked on the table
        // below.
        h.run(1.2f);
        h.engine().loadSceneNow(game::scene::kTable);
        h.run(3.2f);
        auto& b = GameRecord::get();
        EXPECT_EQ(b.top.score20, 1800) << "a new game keeps the list's threshold";
        // Both scores are set alike, so the game ends with one total that is also the score of
        // level 1, as the 1900 line in the test below shows.
        b.game.myScore = b.game.myScoreStat = score;
        h.scene().find("gameOverObj")->get<GameOverScreen>()->yesSaveRecord();
        h.run(0.6f);
        // A fatal assertion leaves only this function; the test that called it goes on with its
        // own checks.
        ASSERT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
        // This second stay in the menu is where the finished game is added to the file or turned
        // away.
        h.run(1.2f);
    }
    size_t lines() { return split(h.readFile("topdata_v3.svd"), '\n').size(); }
    support::Harness h;
};

// The 1900 game must come last. It is the only one added, and it moves the 21st line from 1800 to
// 1810, while playAndLose expects 1800 each time. The list is not cut to its old length, so it
// grows to 26 lines.
TEST_F(FullTopList, TakesOnlyGamesThatBeatIts21stLine) {
    playAndLose(500);
    EXPECT_EQ(lines(), 25u) << "a game below the 21st line stays out";
    EXPECT_FALSE(GameRecord::get().game.onSave);
    playAndLose(1800);
    EXPECT_EQ(lines(), 25u) << "equal is not better";
    playAndLose(1900);
    EXPECT_EQ(lines(), 26u);
    EXPECT_NE(h.readFile("topdata_v3.svd").find("1900&Player&07/04/2026&1900&"), std::string::npos);
}

// Scores that cannot be stored are refused out loud, not written as a line
// that the next visit would silently drop; the list stays as it was.
TEST_F(TopListTest, ATotalBeyondTheRangeIsRefusedWithALogLine) {
    writeLines({"1300&Player&07/01/2026&100&200&300&400&300&0&0&0&0&0&0"});
    // The first two levels alone add up to 4294967294, about twice what an int can hold.
    finishGame({2147483647, 2147483647, 5});
    visit();
    EXPECT_TRUE(platform::log::contains("record not added: total"));
    auto lines = fileLines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "1300&Player&07/01/2026&100&200&300&400&300&0&0&0&0&0&0");
    EXPECT_EQ(rows().size(), 1u);
}

// Level scores edited far out of range are kept in the file but the chart
// adds up clamped values.
TEST_F(TopListTest, HandEditedLevelScoresAreClampedForTheChart) {
    writeLines({"5&Player&07/01/2026&2147483647&2147483647&-9&0&0&0&0&0&0&2147483647&0"});
    visit();
    ASSERT_EQ(rec->arrayStat.size(), 1u);
    // Each level is held between 0 and 100000000, so ten of them add up to at most 1000000000,
    // which still fits an int. The -9 at level 3 becomes 0.
    EXPECT_EQ(rec->arrayStat[0][1], 100000000);
    EXPECT_EQ(rec->arrayStat[0][3], 0);
    EXPECT_EQ(rec->arrayStat[0][10], 100000000);
}

}  // namespace
