// The saved game: written when the player has left a game for the menu, read
// back after a restart, cleared by Continue; bad lines are no saved game.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/SceneIds.h"
#include "menu/MenuController.h"
#include "menu/TopList.h"
#include "game/SavedGame.h"
#include "table/TableController.h"
#include "table/screens/GameOverScreen.h"
#include "table/screens/WinnerScreen.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Scene.h"
#include "platform/Log.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/GameReset.h"
#include "support/Harness.h"

namespace {

// Splits the first line at each "&" and ignores what follows the line feed. Empty fields count, so
// "a&b&" gives three and an empty text gives one.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') break;
        if (c == '&') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The reverse of fields for a single line. It adds neither a last "&" nor a line feed, so callers
// that need the line feed add it themselves.
std::string join(const std::vector<std::string>& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "&" : "") + f[i];
    return s;
}

// A game as the table leaves it: level 3, 2 black balls, 180 points.
void leaveGameAtLevel3() {
    auto& b = GameRecord::get();
    b.game.numLevel = 3;
    b.game.numBlackBall = 2;
    b.game.myScore = 180;
    b.game.myScoreStat = 40;
    b.game.starPocket = 4;
    (*b.game.levelStat)[1] = 60;
    (*b.game.levelStat)[2] = 80;
    // The first ball stands at (-100, -160) and the second at about (-87.65432, -126.7), numbers
    // that the file test looks for again as text.
    for (int i = 0; i < 7; ++i)
        b.snapshot.ballArrayPos[static_cast<size_t>(i)] = {12.345678f * i - 100, -160.0f + 33.3f * i};
    // saveGame copies the game's values into the snapshot, and the snapshot is what the file is
    // made from, so it has to come after the assignments above. The ball positions are put into
    // the snapshot directly.
    b.saveGame();
    // Tells the menu that a game was left to be continued. The next visit to the menu then writes
    // the file.
    b.game.onContinue = true;
}

class SavedGame : public ::testing::Test {
protected:
    // The date is pinned so that nothing written here depends on the day the tests run. The pin
    // outlives a single test, so TearDown takes it off again.
    void SetUp() override {
        platform::format::pinToday(platform::format::Date{2026, 7, 4});
        scenes::registerScenes();
    }
    void TearDown() override { platform::format::pinToday(std::nullopt); }
    // The menu does its reading and writing of the files as it comes up, so the tests let it run
    // for a moment before they look at the files or the buttons.
    void visitMenu() {
        h.engine().loadSceneNow(game::scene::kMenu);
        h.run(1.2f);
    }
    // Looked up anew on each call, because loading a scene replaces the controller. Do not hold
    // the reference across visitMenu.
    MenuController& menu() { return *h.scene().find("mainMenu")->get<MenuController>(); }
    bool continueShown() { return h.scene().find("Continue")->activeSelf(); }
    support::Harness h;
};

TEST_F(SavedGame, FreshInstallCreatesTheEmptyMarkerAndOffersNoContinue) {
    visitMenu();
    // The marker "0" stands for no saved game, and the file is created with it on the first visit.
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), "0\n");
    EXPECT_FALSE(GameRecord::get().game.onContinue);
    EXPECT_FALSE(continueShown());
    EXPECT_TRUE(h.scene().find("Continuefon")->activeSelf());
}

TEST_F(SavedGame, LeavingAGameWritesAllFiftyFields) {
    h.writeFile("gamedata_v3.svd", "0\n");
    leaveGameAtLevel3();
    visitMenu();
    auto f = fields(h.readFile("gamedata_v3.svd"));
    // Fields 0 to 6 are the balls' x, 7 to 13 their y, 14 to 29 whole numbers, 30 to 38 flags and
    // 39 to 49 the level scores: 14 + 16 + 9 + 11 = 50. The checks below index into f, so a wrong
    // count must stop the test here.
    ASSERT_EQ(f.size(), 50u);
    EXPECT_EQ(f[0], "-100");
    // The float is about -87.654322 and is written with seven significant digits.
    EXPECT_EQ(f[1], "-87.65432");
    EXPECT_EQ(f[7], "-160");
    EXPECT_EQ(f[14], "2");
    EXPECT_EQ(f[16], "3");
    EXPECT_EQ(f[21], "4");
    EXPECT_EQ(f[24], "180");
    for (int i = 30; i <= 38; ++i)
        EXPECT_TRUE(f[static_cast<size_t>(i)] == "True" || f[static_cast<size_t>(i)] == "False");
    // Level scores begin at field 39, so field 40 is levelStat[1], the 60 set above.
    EXPECT_EQ(f[40], "60");
    EXPECT_EQ(f[49], "0");
    EXPECT_TRUE(continueShown());
    EXPECT_TRUE(platform::log::contains("записываем новое состояние"));
}

TEST_F(SavedGame, AWonGameIsNeverWritten) {
    h.writeFile("gamedata_v3.svd", "0\n");
    leaveGameAtLevel3();
    // onContinue is still set, so the win alone has to keep the menu from writing.
    GameRecord::get().game.onWin = true;
    visitMenu();
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), "0\n");
}

TEST_F(SavedGame, ContinueAfterARestartRestoresTheGameAndKeepsTheRandomLevelsType) {
    h.writeFile("gamedata_v3.svd", "0\n");
    leaveGameAtLevel3();
    // A copy, because the reset below clears the record while the file stays on disk. What the
    // second visit restores can then only come from the file.
    auto saved = GameRecord::get().snapshot.ballArrayPos;
    visitMenu();

    // A new process: the record is fresh, the settings file said Random with Target saved.
    support::resetGameState();
    auto& b = GameRecord::get();
    // Type 3 is Random and 2 is Target. The saved line does not carry the type, so it is set in
    // the settings here, as after reading them from their file.
    b.settings.typeGame = 3;
    b.settings.typeGameContinue = 2;
    visitMenu();
    ASSERT_TRUE(b.game.onContinue);
    EXPECT_TRUE(continueShown());
    EXPECT_EQ(b.game.numLevel, 3);
    EXPECT_EQ(b.game.numBlackBall, 2);
    EXPECT_EQ(b.game.myScore, 180);
    EXPECT_EQ(b.game.myScoreStat, 40);
    EXPECT_EQ(b.game.starPocket, 4);
    EXPECT_EQ((*b.game.levelStat)[2], 80);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(b.snapshot.ballArrayPos[i].x, saved[i].x);
        EXPECT_FLOAT_EQ(b.snapshot.ballArrayPos[i].y, saved[i].y);
    }

    // With Random set, a fresh draw could give Target by luck once. Five rounds in a row make it
    // unlikely that a draw passes for the kept type.
    for (int round = 0; round < 5; ++round) {  // whatever the random draw gives
        menu().onPauseMenu = false;
        menu().startContGame();
        EXPECT_EQ(b.levels.gameType[3], 2);
    }
    EXPECT_TRUE(b.run.blockTopSend);
    // Continue has used up the saved game: the file holds the empty marker again before the table
    // has even loaded.
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), "0\n");
    h.run(1.1f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kTable);
}

// Fifty valid fields in the order of the file: 14 positions, 16 whole numbers, 9 flags, 11 level
// scores. Among the numbers, field 14 is the 2 black balls, 16 the level 3 and 24 the score 180,
// and tests that change or read single fields rely on these places.
std::vector<std::string> goodFields() {
    std::vector<std::string> f;
    for (int i = 0; i < 14; ++i) f.push_back("1.5");
    for (int v : {2, 3, 3, 1, 4, 2, 0, 4, 1, 10, 180, 40, 0, 0, 0, 0}) f.push_back(std::to_string(v));
    for (int i = 0; i < 9; ++i) f.push_back(i == 2 ? "True" : "False");
    for (int i = 0; i < 11; ++i) f.push_back("0");
    return f;
}

// Changes a single field of a valid line, so whatever happens to the line is due to that field.
std::string withField(size_t i, const std::string& v) {
    auto f = goodFields();
    f[i] = v;
    return join(f);
}

std::string shortLine() {
    auto f = goodFields();
    f.pop_back();
    return join(f);
}

// With extra 1 the line has 51 fields, with 50 it has 100. The added zeros are valid numbers, so
// only the count is wrong.
std::string longLine(size_t extra) {
    auto f = goodFields();
    f.insert(f.end(), extra, "0");
    return join(f);
}

// what also becomes the name of the generated test, so it must be unique and hold just letters,
// digits and underscores.
struct BadLine {
    const char* what;
    std::string text;
};

// Uses WithParamInterface and not TestWithParam, because SavedGame already brings in testing::Test
// and a second copy of that base would be ambiguous.
class DamagedSave : public SavedGame, public ::testing::WithParamInterface<BadLine> {};

TEST_P(DamagedSave, CountsAsNoSavedGameAndTheMenuComesUp) {
    h.writeFile("gamedata_v3.svd", GetParam().text);
    // Several of the bad lines carry the score 180 in a valid field. Comparing with the score from
    // before the visit shows that a refused line leaves no part of itself in the game.
    int scoreBefore = GameRecord::get().game.myScore;
    visitMenu();
    EXPECT_FALSE(GameRecord::get().game.onContinue);
    EXPECT_FALSE(continueShown());
    EXPECT_EQ(menu().numZone, 1);
    EXPECT_EQ(GameRecord::get().game.myScore, scoreBefore);
}

// Some cases are near misses: a last "&" makes a 51st, empty field, and 99999999999 is too large
// for an int, so the line is refused and not clamped. The huge file is 3 * 1048576 sevens without
// a line feed.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSave,
    ::testing::Values(BadLine{"empty", ""}, BadLine{"blank_line", "\n"}, BadLine{"garbage", "hello\n"},
                      BadLine{"zero_with_blanks", " 0 \n"},
                      BadLine{"forty_nine_fields", shortLine()},
                      BadLine{"fifty_one_fields", longLine(1)},
                      BadLine{"a_hundred_fields", longLine(50)},
                      BadLine{"a_separator_at_the_end", join(goodFields()) + "&\n"},
                      BadLine{"word_for_a_count", withField(16, "three")},
                      BadLine{"bool_word", withField(31, "maybe")},
                      BadLine{"real_not_a_number", withField(3, "nan")},
                      BadLine{"real_with_comma", withField(3, "1,5")},
                      BadLine{"int_overflow", withField(24, "99999999999")},
                      BadLine{"huge_file", std::string(3u << 20, '7')}),
    [](const auto& info) { return std::string(info.param.what); });

// A number that fits an int but lies outside its table is pulled to the nearest bound and the game
// is kept: level 12 becomes 7, and level 0 or -4 becomes 1. This matters because such values go on
// to serve as positions in tables.
TEST_F(SavedGame, ValuesOutsideTheTablesAreClamped) {
    struct Case {
        size_t field;
        const char* value;
        // A function that returns the matching int inside a record, so one loop can check a
        // different member in each case.
        savedGame::IntField target;
        int expected;
    };
    const Case cases[] = {
        {16, "12", savedGame::numLevel, 7},     {16, "0", savedGame::numLevel, 1},
        {16, "-4", savedGame::numLevel, 1},     {21, "9", savedGame::starPocket, 6},
        {21, "-1", savedGame::starPocket, 0},     {14, "-3", savedGame::numBlackBall, 0},
        {24, "-50", savedGame::myScore, 0},     {18, "40", savedGame::numActiveBall, 6},
        {17, "0", savedGame::xBonus, 1},        {22, "99", savedGame::starCont, 5},
        // Hand-edited counts stay far from overflow: the next shot adds to them.
        {19, "2147483646", savedGame::numShoot, 100000000},
        {24, "2147483647", savedGame::myScore, 100000000},
        {17, "1000000", savedGame::xBonus, 6},  {20, "2147483647", savedGame::numDoubleShoot, 6},
        {14, "2147483647", savedGame::numBlackBall, 9},
    };
    // Parses the line directly, without a visit to the menu. The record is reset before each case,
    // so a value clamped earlier cannot pass for this one's.
    TopList rec;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + "=" + c.value);
        support::resetGameState();
        ASSERT_TRUE(rec.parseContinue(withField(c.field, c.value)));
        EXPECT_EQ(c.target(GameRecord::get()), c.expected);
    }
    support::resetGameState();
    // The level scores begin at field 39, so 45 is levelStat[6].
    ASSERT_TRUE(rec.parseContinue(withField(45, "-7")));  // a level score
    EXPECT_EQ((*GameRecord::get().game.levelStat)[6], 0);
}

// ---- The file's owner -------------------------------------------------------

TEST_F(SavedGame, TheLineRoundTripsEveryFieldOfTheSnapshot) {
    auto& b = GameRecord::get();
    // Gives values from 1 to 5 in turn. Neighbours differ, so two swapped fields would show, and
    // the numbers are small enough to pass the clamping. The level and score are then set to
    // values of their own.
    for (size_t i = 0; i < savedGame::kIntFields.size(); ++i) savedGame::kIntFields[i](b) = static_cast<int>(i % 5) + 1;
    b.game.numLevel = 4;
    b.game.myScore = 1234;
    for (size_t i = 0; i < savedGame::kBoolFields.size(); ++i) savedGame::kBoolFields[i](b) = i % 2 == 0;
    for (size_t i = 0; i < 11; ++i) (*b.game.levelStat)[i] = static_cast<int>(i * 7);
    for (size_t i = 0; i < 7; ++i)
        b.snapshot.ballArrayPos[i] = {0.1f * static_cast<float>(i) - 1e-5f, 212.25f - 33.3f * i};
    b.saveGame();
    // Keeps the values to compare with, since the record itself is reset before the line is read
    // back.
    GameRecord saved = b;
    auto line = savedGame::encode(b.snapshot);
    ASSERT_TRUE(line);
    EXPECT_EQ(fields(*line).size(), savedGame::kFields);

    support::resetGameState();
    auto& r = GameRecord::get();
    // Set after the reset and before decode, so the check below can tell whether decode leaves the
    // live threshold alone. For the same reason the loop over the ints skips this field.
    r.top.score20 = 900;  // the top list as the menu has just read it
    ASSERT_TRUE(savedGame::decode(*line, r));
    for (size_t i = 0; i < savedGame::kIntFields.size(); ++i) {
        if (savedGame::kIntFields[i] == savedGame::score20) continue;
        EXPECT_EQ(savedGame::kIntFields[i](r), savedGame::kIntFields[i](saved)) << "int " << i;
    }
    EXPECT_EQ(r.top.score20, 900) << "the list's threshold, not the copy saved with the game";
    // The flags past kRestoredBools are written to the line, but they are not expected back in the
    // running game, so the loop stops before them.
    for (size_t i = 0; i < savedGame::kRestoredBools; ++i)
        EXPECT_EQ(savedGame::kBoolFields[i](r), savedGame::kBoolFields[i](saved)) << "bool " << i;
    EXPECT_EQ(*r.game.levelStat, *saved.game.levelStat);
    // Positions travel with seven significant digits (clang's float
    // arithmetic lands 12.450005 where gcc's lands on 12.45).
    for (size_t i = 0; i < 7; ++i) {
        // The allowed difference grows with the value, one millionth of it, and never falls below
        // 1e-6. For 212.25 that is about 0.0002, in step with seven digits.
        const auto near = [](float a, float b) { return std::abs(a - b) <= 1e-6f * std::max(1.0f, std::abs(b)); };
        EXPECT_PRED2(near, r.snapshot.ballArrayPos[i].x, saved.snapshot.ballArrayPos[i].x) << i;
        EXPECT_PRED2(near, r.snapshot.ballArrayPos[i].y, saved.snapshot.ballArrayPos[i].y) << i;
    }
    // No saveGame comes before this encode, so decode must have filled the snapshot too, including
    // the fields it does not put into the running game.
    EXPECT_EQ(savedGame::encode(r.snapshot), line) << "decoding and encoding again gives the same line";
}

// Before the first saveGame there is nothing to encode, and the empty result keeps that apart from
// a line of zeros.
TEST_F(SavedGame, NoSnapshotGivesNoLine) { EXPECT_FALSE(savedGame::encode(GameRecord::get().snapshot)); }

// Every place that writes the file writes one whole line with its line feed.
TEST_F(SavedGame, EveryWriterEndsItsLineWithALineFeed) {
    auto& b = GameRecord::get();
    // A copy, so the name does not depend on the resets in the loop. The reference b is used again
    // after each reset, which relies on the record being reset in place.
    const std::string name = b.names.fileCont;
    struct Writer {
        const char* who;
        std::function<void()> write;
        std::string want;  // "snapshot": the record's snapshot line
    };
    auto table = [&]() -> platform::Scene& {
        h.engine().loadSceneNow(game::scene::kTable);
        return h.scene();
    };
    const Writer writers[] = {
        {"menu: first visit creates it", [&] { visitMenu(); }, "0\n"},
        {"menu: new game or continue clears it",
         [&] {
             // The file first gets a text that is neither a marker nor ended by a line feed, so a
             // writer that does nothing cannot pass. The table and the two end screens below start
             // the same way.
             h.writeFile(name, "snapshot");
             TopList rec;
             rec.resetSave();
         },
         "0\n"},
        {"menu: a game left for the menu",
         [&] {
             h.writeFile(name, "0\n");
             leaveGameAtLevel3();
             visitMenu();
         },
         "snapshot"},
        {"table: the end of a lost game",
         [&] {
             auto& s = table();
             h.writeFile(name, "snapshot");
             s.find("gameLogic")->get<TableController>()->setEnds();
         },
         "0\n"},
        {"winner screen: finishing",
         [&] {
             auto& s = table();
             h.writeFile(name, "snapshot");
             s.find("winner")->get<WinnerScreen>()->yesSaveRecord();
         },
         "0\n"},
        {"game-over screen: finishing",
         [&] {
             auto& s = table();
             h.writeFile(name, "snapshot");
             s.find("gameOverObj")->get<GameOverScreen>()->yesSaveRecord();
         },
         "0\n"},
    };
    for (auto& w : writers) {
        SCOPED_TRACE(w.who);
        support::resetGameState();
        // Removes what the writer before left behind. The first case needs this most: it checks
        // that the menu creates a file where there is none.
        std::remove(h.file(name).c_str());
        w.write();
        // Worked out after the write, when the snapshot exists. If it does not, the "?" makes the
        // comparison fail instead of reading an empty optional.
        std::string want = w.want == "snapshot" ? savedGame::encode(b.snapshot).value_or("?") + "\n" : w.want;
        EXPECT_EQ(h.readFile(name), want);
    }
}

TEST_F(SavedGame, TheEndsOfAGameLeaveAMissingFileMissing) {
    const std::string path = h.file(GameRecord::get().names.fileCont);
    // Clearing at the end of a game reports false and creates nothing when the file is absent.
    // Creating the marker is left to the menu's first visit.
    EXPECT_FALSE(savedGame::clearIfExists(path));
    EXPECT_FALSE(platform::files::exists(path));
}

TEST_F(SavedGame, AHandEditedFileWithAByteOrderMarkOrEmptyLinesAtTheEndIsStillASavedGame) {
    const std::string line = join(goodFields());
    // Three forms of the same game: a byte order mark in front, empty lines behind, and an old
    // marker line before it with carriage returns and a line of one blank after it.
    for (std::string text : {"\xEF\xBB\xBF" + line + "\n", line + "\n\n\n", "0\n" + line + "\r\n \r\n"}) {
        SCOPED_TRACE(text.substr(0, 8));
        support::resetGameState();
        h.writeFile("gamedata_v3.svd", text);
        visitMenu();
        EXPECT_TRUE(GameRecord::get().game.onContinue);
        EXPECT_TRUE(continueShown());
        EXPECT_EQ(GameRecord::get().game.myScore, 180);
    }
    support::resetGameState();
    // The same valid line, now followed by the marker: the game above it no longer counts.
    h.writeFile("gamedata_v3.svd", line + "\n0\n\n");
    visitMenu();
    EXPECT_FALSE(GameRecord::get().game.onContinue) << "the last line that is not empty decides";
}

// A saved game whose shot flag is set (saved on the frame the table came to
// rest, or edited by hand) comes back with the cue in hand: no shot nobody
// struck is judged, no black ball is lost, and the next strike is a shot.
TEST_F(SavedGame, AContinuedGameSavedWithItsShotFlagStartsWithTheCueBack) {
    // The rack of level 1, three black balls; onShoot and onPower True.
    const std::string line =
        "0&0&20&-20&40&-40&0&-160&144&178&178&212&212&212&3&3&1&1&6&0&0&0&0&0&0&0&0&0&0&0&"
        "False&False&True&False&True&False&False&True&False&0&0&0&0&0&0&0&0&0&0&0";
    h.writeFile("gamedata_v3.svd", line + "\n");
    visitMenu();
    auto& b = GameRecord::get();
    ASSERT_TRUE(b.game.onContinue);
    menu().onPauseMenu = false;
    menu().startContGame();
    // The change to the table comes some time after startContGame returns, so the test lets it
    // pass before asking for the scene.
    h.run(1.1f);
    ASSERT_EQ(h.engine().sceneIndex(), game::scene::kTable);
    h.run(5.0f);  // the loading cover lifts; the table lies at rest
    EXPECT_FALSE(b.holds.onShoot);
    EXPECT_EQ(b.game.numBlackBall, 3) << "no black ball lost for a shot nobody struck";
    // The count starts at zero here, so the 1 after the key press can only be the new strike.
    EXPECT_EQ(b.level.numShoot, 0);
    EXPECT_FALSE(platform::log::contains("небыло удара"));
    auto* cue = h.scene().find("myCue");
    ASSERT_NE(cue, nullptr);
    EXPECT_TRUE(cue->activeSelf()) << "the cue is back at the black ball";
    h.pressKey(platform::Key::Space);
    h.step();
    EXPECT_TRUE(b.holds.onShoot) << "and strikes";
    EXPECT_EQ(b.level.numShoot, 1);
}

// Level scores edited to the top of the range: the restored game can still
// end in a top-list line that reads back.
TEST_F(SavedGame, HugeLevelScoresStillMakeAReadableTopListLine) {
    auto f = goodFields();
    // All eleven level scores at the largest int would add up to 23622320117, far more than an int
    // can hold, so they have to be cut down while the line is read.
    for (size_t i = 39; i <= 49; ++i) f[i] = "2147483647";
    h.writeFile("gamedata_v3.svd", join(f) + "\n");
    visitMenu();
    ASSERT_TRUE(GameRecord::get().game.onContinue);
    // Summed in a long long so that the test itself cannot overflow if the scores were not cut
    // down.
    long long sum = 0;
    for (int v : *GameRecord::get().game.levelStat) sum += v;
    EXPECT_LE(sum, 2147483647LL);

    // Asks the next menu visit to enter the result in the top list. onContinue is cleared so that
    // the visit does not take this for a game left halfway.
    GameRecord::get().run.onSaveTop = "onsave";
    GameRecord::get().game.onContinue = false;
    visitMenu();
    auto top = platform::format::split(h.readFile("topdata_v3.svd"), '\n');
    // Two parts mean that the first line really ended in a line feed. Its first field is then the
    // score, which at 1000000000 still reads back as an int.
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0].substr(0, top[0].find('&')), "1000000000") << top[0];
    EXPECT_EQ(menu().numZone, 1);
}

}  // namespace
