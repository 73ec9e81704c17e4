/*
 * These tests pin the rules of GameRecord, the one record of game state reached through
 * GameRecord::get(): its fresh values, the tables loaded by difficulty, game type and language,
 * and the cycle of saving, resetting and continuing a game. The fixture reinitialises that shared
 * record around each test and seeds the random source, so no test depends on what ran before it.
 * Two helpers list the snapshot's fields as pointers in stored order, which lets a test fill or
 * compare them by index. Several checks compare addresses rather than contents, because whether
 * the score array is shared or separate is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/Random.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "game/Version.h"

namespace {

using Row = std::array<int, 7>;  // levels 1 to 7

// Tables are indexed by the level number itself, so entry 0 is skipped and the first value of a
// Row belongs to level 1.
Row levels(const GameRecord::LevelTable& t) { return {t[1], t[2], t[3], t[4], t[5], t[6], t[7]}; }

// The snapshot's layout, as the saved-game file stores it.
template <class Record>
auto snapshotInts(Record& b) {
    // The position in this list is the index in snapshot.masInt: numLevel is 2, starPocket 7,
    // myScore 10 and score20 13. Moving an entry changes what the tests demand of the stored
    // order. The array type is deduced, so every entry must point to the same type.
    return std::array{&b.game.numBlackBall, &b.game.lastChance,         &b.game.numLevel,        &b.game.xBonus,
                      &b.level.numActiveBall, &b.level.numShoot,        &b.level.numDoubleShoot, &b.game.starPocket,
                      &b.game.starCont,      &b.level.numBlackBallContact, &b.game.myScore,     &b.game.myScoreStat,
                      &b.top.bestRecord,     &b.top.score20,            &b.game.numDouble,       &b.game.numNewRecord};
}
// Record is deduced, so a const GameRecord gives pointers to const and a mutable one gives
// pointers that can be written through.
template <class Record>
auto snapshotBools(Record& b) {
    // Same idea for snapshot.masBool. onPause at index 2 and onSave at index 8 are the two
    // positions that tests treat specially.
    return std::array{&b.game.randomStar,    &b.level.firstShoot, &b.holds.onPause, &b.level.onPauseMenu,
                      &b.holds.onShoot,      &b.holds.onEffectScore, &b.level.endLevel, &b.holds.onPower,
                      &b.game.onSave};
}

// A running game at level 3 whose every snapshot field differs from a fresh one.
// Level and star stay within their tables so nothing is clamped.
void playSomething(GameRecord& b) {
    // In snapshotInts order, so level is 3, star is 4, score is 180 and score20 is 90. Had a value
    // equalled its fresh one, a field that was never reset or restored could go unnoticed.
    const int values[16] = {2, 1, 3, 4, 5, 6, 2, 4, 3, 10, 180, 75, 1300, 90, 4, 2};
    for (int i = 0; i < 16; ++i) *snapshotInts(b)[i] = values[i];
    // Only onPause is false, because a fresh record has it true and the other eight false.
    const bool flags[9] = {true, true, false, true, true, true, true, true, true};
    for (int i = 0; i < 9; ++i) *snapshotBools(b)[i] = flags[i];
    (*b.game.levelStat)[1] = 60;
    (*b.game.levelStat)[2] = 45;
}

// The record outlives each test, so it is reset both before and after: before, to start from known
// values, and after, so that other tests in the same process don't inherit this one's changes.
class GameRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameRecord::get().reinit();
        // A fixed seed makes the drawn game types the same on each run, so the statistical test
        // can't fail now and then by chance.
        platform::random::seed(20240611);
    }
    void TearDown() override { GameRecord::get().reinit(); }
    // Bound once, before SetUp runs. It stays valid because reinit refills the record in place
    // instead of replacing it, which ReinitUndoesEverything checks by address.
    GameRecord& b = GameRecord::get();
};

// The fresh tables are a state of their own, not those of difficulty 0: level 2 has priceBall 12
// and winBonus is 45 here, while setDiff with isDiff 0 gives 14 and 100.
TEST_F(GameRecordTest, FreshProcessHoldsTheStartOfAGame) {
    EXPECT_EQ(b.game.numBlackBall, 3);
    EXPECT_EQ(b.game.numLevel, 1);
    EXPECT_EQ(b.game.myScore, 0);
    EXPECT_EQ(b.game.xBonus, 1);
    EXPECT_TRUE(b.holds.onPause);
    EXPECT_FALSE(b.game.onContinue);
    EXPECT_EQ(b.level.numActiveBall, 6);
    EXPECT_EQ(b.game.lastChance, 3);
    EXPECT_EQ(b.levels.winBonus, 45);
    EXPECT_EQ(b.run.onSaveTop, "onload");
    // Built from kVersion, so a new version number needs no change here.
    EXPECT_EQ(b.run.nVer, std::string("v ") + game::kVersion);
    EXPECT_EQ(b.names.fileVar, "vardata_v3.svd");
    EXPECT_EQ(b.names.fileRecord, "topdata_v3.svd");
    EXPECT_EQ(b.names.fileCont, "gamedata_v3.svd");
    EXPECT_EQ(b.names.namePlayer, "Player");
    EXPECT_EQ(b.names.nameBotPlayer, "BotQuorlin");
    EXPECT_TRUE(b.settings.isSound);
    EXPECT_TRUE(b.settings.isMusic);
    EXPECT_TRUE(b.levels.setHelpPause);
    EXPECT_FALSE(b.levels.onCenter);
    EXPECT_EQ(b.tuning.valPower, 3900);
    EXPECT_FLOAT_EQ(b.tuning.speedFactor, 7.5f);
    EXPECT_FLOAT_EQ(b.tuning.timeResetMove, 0.2f);
    EXPECT_EQ(b.tuning.maxNumLevel, 7);
    EXPECT_EQ(b.tuning.maxTopListLines, 20);
    EXPECT_TRUE(b.snapshot.masInt.empty());
    EXPECT_TRUE(b.snapshot.masBool.empty());
    EXPECT_TRUE(b.house.banners.empty());

    EXPECT_EQ(*b.game.levelStat, GameRecord::LevelScores{});
    EXPECT_EQ(*b.snapshot.levelStatSave, GameRecord::LevelScores{});
    EXPECT_NE(b.game.levelStat, b.snapshot.levelStatSave) << "a fresh snapshot must not share the running scores";
    EXPECT_EQ(b.top.levelStatTopFirst, (GameRecord::LevelScores{0, 60, 120, 240, 210, 120, 230, 270, 0, 0, 0}));
    for (const Vec2f& p : b.snapshot.ballArrayPos) EXPECT_EQ(p.x + p.y, 0.0f);

    // Tables before any difficulty or bonus type is chosen.
    EXPECT_EQ(levels(b.levels.priceBall), (Row{10, 12, 14, 16, 18, 20, 22}));
    EXPECT_EQ(levels(b.levels.maxBonus), (Row{3, 4, 3, 4, 4, 5, 5}));
    EXPECT_EQ(levels(b.levels.targetRadius), (Row{24, 23, 21, 23, 21, 21, 22}));
    EXPECT_EQ(levels(b.levels.chance), (Row{100, 99, 99, 99, 98, 97, 97}));
    EXPECT_EQ(levels(b.levels.gameType), (Row{1, 2, 1, 2, 1, 2, 1}));

    // No language yet: 30 empty entries of a table of their own.
    ASSERT_EQ(b.texts.myText.size(), 30u);
    for (const std::string& s : b.texts.myText) EXPECT_EQ(s, "");
    // An empty list that shared storage with the English table would have the same data pointer,
    // so this tells "no language chosen" from "English chosen".
    EXPECT_NE(b.texts.myText.data(), b.texts.myTextEng.data());
}

TEST_F(GameRecordTest, ReinitUndoesEverything) {
    playSomething(b);
    b.settings.isDiff = 2;
    b.setDiff();
    b.setTypeGame(2);
    b.setLanguage(1);
    b.saveGame();
    b.game.onContinue = true;
    b.house.banners.push_back({"a", "b", "c", nullptr});
    // A second owner keeps the old array alive across reinit, so its address can't be reused and
    // its contents can still be read afterwards.
    std::shared_ptr<GameRecord::LevelScores> oldScores = b.game.levelStat;

    GameRecord::get().reinit();

    EXPECT_EQ(&GameRecord::get(), &b);
    EXPECT_EQ(b.settings.isDiff, 0);
    EXPECT_EQ(b.game.numLevel, 1);
    EXPECT_EQ(b.levels.winBonus, 45);
    EXPECT_EQ(b.settings.typeGame, 0);
    EXPECT_FALSE(b.game.onContinue);
    EXPECT_TRUE(b.snapshot.masInt.empty());
    EXPECT_TRUE(b.house.banners.empty());
    EXPECT_EQ(b.texts.myText.size(), 30u);
    EXPECT_EQ(levels(b.levels.targetRadius), (Row{24, 23, 21, 23, 21, 21, 22}));
    EXPECT_EQ(levels(b.levels.gameType), (Row{1, 2, 1, 2, 1, 2, 1}));
    EXPECT_NE(b.game.levelStat, oldScores);
    EXPECT_EQ(*b.game.levelStat, GameRecord::LevelScores{});
    // reinit has to allocate a new array rather than zero the current one, since a snapshot or a
    // copy of the record may hold the same pointer.
    EXPECT_EQ((*oldScores)[1], 60) << "reinit must not clear an array someone else still holds";
}

// One difficulty and everything setDiff should load for it; each Row starts at level 1.
struct DiffCase {
    int isDiff;
    Row priceBall, maxBonus, targetRadius, chance;
    int winBonus;
    bool onCenter;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from GameRecordTest.
class SetDiffTest : public GameRecordTest, public ::testing::WithParamInterface<DiffCase> {};

TEST_P(SetDiffTest, LoadsTheDifficultyTables) {
    const DiffCase& c = GetParam();
    // The flag is true in a fresh record, so it is cleared first to prove that setDiff sets it.
    b.levels.setHelpPause = false;
    b.settings.isDiff = c.isDiff;
    b.setDiff();
    EXPECT_EQ(levels(b.levels.priceBall), c.priceBall);
    EXPECT_EQ(levels(b.levels.maxBonus), c.maxBonus);
    EXPECT_EQ(levels(b.levels.targetRadius), c.targetRadius);
    EXPECT_EQ(levels(b.levels.chance), c.chance);
    EXPECT_EQ(b.levels.winBonus, c.winBonus);
    EXPECT_EQ(b.levels.onCenter, c.onCenter);
    EXPECT_TRUE(b.levels.setHelpPause);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, SetDiffTest,
                         ::testing::Values(DiffCase{0,
                                                    {10, 14, 18, 20, 22, 24, 26},
                                                    {3, 3, 4, 4, 5, 5, 6},
                                                    {24, 24, 23, 23, 22, 22, 21},
                                                    {100, 99, 99, 99, 98, 97, 97},
                                                    100,
                                                    true},
                                           DiffCase{1,
                                                    {15, 18, 20, 24, 28, 32, 36},
                                                    {3, 3, 4, 4, 5, 5, 6},
                                                    {22, 21, 20, 18, 17, 16, 15},
                                                    {99, 95, 93, 90, 90, 80, 80},
                                                    200,
                                                    false},
                                           DiffCase{2,
                                                    {30, 32, 34, 36, 38, 40, 45},
                                                    {3, 3, 4, 4, 5, 5, 6},
                                                    {5, 5, 5, 5, 5, 5, 5},
                                                    {5, 5, 5, 5, 5, 5, 5},
                                                    300,
                                                    false}),
                         [](const auto& info) {
                             // Test names within a suite must be unique. Any isDiff other than 0
                             // or 1 becomes "Hard", so a fourth case needs a name of its own here.
                             return std::string(info.param.isDiff == 0   ? "Easy"
                                                : info.param.isDiff == 1 ? "Normal"
                                                                         : "Hard");
                         });

// Hard has 5 for each radius and chance and onCenter false, so a value that setDiff failed to
// write back would stand out.
TEST_F(GameRecordTest, SetDiffSwitchesBackFromHardToEasy) {
    b.settings.isDiff = 2;
    b.setDiff();
    b.settings.isDiff = 0;
    b.setDiff();
    EXPECT_EQ(levels(b.levels.targetRadius), (Row{24, 24, 23, 23, 22, 22, 21}));
    EXPECT_EQ(levels(b.levels.chance), (Row{100, 99, 99, 99, 98, 97, 97}));
    EXPECT_TRUE(b.levels.onCenter);
    EXPECT_EQ(b.levels.winBonus, 100);
}

TEST_F(GameRecordTest, SetDiffOutsideTheThreeDifficultiesChangesNothing) {
    b.settings.isDiff = 1;
    b.setDiff();
    b.levels.setHelpPause = false;  // would be set back by a difficulty that was applied
    // Taken after Normal is loaded, so the expected state is Normal's tables with winBonus 200,
    // not the fresh ones.
    const GameRecord before = b;
    for (int bad : {5, 3, -1}) {
        b.settings.isDiff = bad;
        b.setDiff();
        EXPECT_EQ(b.levels.priceBall, before.levels.priceBall) << bad;
        EXPECT_EQ(b.levels.maxBonus, before.levels.maxBonus) << bad;
        EXPECT_EQ(b.levels.targetRadius, before.levels.targetRadius) << bad;
        EXPECT_EQ(b.levels.chance, before.levels.chance) << bad;
        EXPECT_EQ(b.levels.winBonus, 200) << bad;
        EXPECT_FALSE(b.levels.onCenter) << bad;
        EXPECT_FALSE(b.levels.setHelpPause) << bad;
    }
}

TEST_F(GameRecordTest, SetTypeGameFixedTypes) {
    // Types 0 and 4 give the same alternating table; 1 and 2 give one type on each level.
    struct Case {
        int type;
        Row gameType;
    } cases[] = {
        {0, {1, 2, 1, 2, 1, 2, 1}},
        {1, {1, 1, 1, 1, 1, 1, 1}},
        {2, {2, 2, 2, 2, 2, 2, 2}},
        {4, {1, 2, 1, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        b.setTypeGame(3);  // start from a drawn table so a missed assignment shows
        b.setTypeGame(c.type);
        EXPECT_EQ(levels(b.levels.gameType), c.gameType) << "type " << c.type;
        EXPECT_EQ(b.settings.typeGame, c.type);
    }
}

// Type 2 is loaded first because its table of twos differs from the fresh alternating one, so a
// fallback to the default would show. The type number is stored even when no table goes with it.
TEST_F(GameRecordTest, SetTypeGameUnknownTypeKeepsTablesButStoresType) {
    for (int type : {7, 5, -1}) {
        b.setTypeGame(2);
        b.setTypeGame(type);
        EXPECT_EQ(b.settings.typeGame, type);
        EXPECT_EQ(levels(b.levels.gameType), (Row{2, 2, 2, 2, 2, 2, 2})) << "type " << type;
    }
}

TEST_F(GameRecordTest, RandomTypeKeepsBothTypesAtTheEndsAndTargetIs49Percent) {
    constexpr int games = 100000;
    int level1Target = 0, level4Target = 0;
    for (int g = 0; g < games; ++g) {
        b.setTypeGame(3);
        // The draw covers levels 1 to 9, two more than a Row shows.
        for (int level = 1; level <= 9; ++level) {
            ASSERT_TRUE(b.levels.gameType[level] == 1 || b.levels.gameType[level] == 2) << level;
        }
        // Levels 1 and 2 always differ, and so do 6 and 7, so both types occur at each end of the
        // seven levels whatever is drawn.
        ASSERT_NE(b.levels.gameType[1], b.levels.gameType[2]);
        ASSERT_NE(b.levels.gameType[6], b.levels.gameType[7]);
        level1Target += b.levels.gameType[1] == 2;
        level4Target += b.levels.gameType[4] == 2;
    }
    EXPECT_EQ(b.settings.typeGame, 3);
    // r from 51 to 99 of 0..99; the tolerance is several standard deviations.
    EXPECT_NEAR(level1Target / double(games), 0.49, 0.007);
    // Level 4 is a free draw with no forced neighbour. For 100000 games the standard deviation is
    // about 0.0016, so 0.007 is more than four of them.
    EXPECT_NEAR(level4Target / double(games), 0.49, 0.007);
}

TEST_F(GameRecordTest, RandomTypeDrawsEachLevelInTurnInPlace) {
    // Predict the table from the same draws: one per level 1 to 9, Target above 50,
    // levels 2 and 7 forced after their own draw. Level 0 is left as it was.
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        // Seeded twice with the same value: once to predict the table, once for setTypeGame. Both
        // must use up the draws in the same order, or the tables drift apart.
        platform::random::seed(seed);
        int expected[10] = {};
        for (int i = 1; i <= 9; ++i) {
            // A draw of 50 gives type 1 and 51 gives type 2. Levels 2 and 7 still use up a draw
            // before being overwritten; skipping it would shift each later level. Subtracting from
            // 3 swaps 1 and 2.
            expected[i] = platform::random::range(0, 100) > 50 ? 2 : 1;
            if (i == 2) expected[2] = 3 - expected[1];
            if (i == 7) expected[7] = 3 - expected[6];
        }
        // A marker no draw can produce, so any write to entry 0 is caught.
        b.levels.gameType[0] = 42;
        platform::random::seed(seed);
        b.setTypeGame(3);
        ASSERT_EQ(b.levels.gameType[0], 42);
        for (int i = 1; i <= 9; ++i) ASSERT_EQ(b.levels.gameType[i], expected[i]) << "seed " << seed << " level " << i;
    }
}

TEST_F(GameRecordTest, ResetGamePutsBackTheGameAndNothingElse) {
    playSomething(b);
    // Set apart from the 90 of playSomething, to be found again at index 13 after the reset.
    b.top.score20 = 500;
    b.settings.isDiff = 1;
    b.setDiff();
    b.setTypeGame(2);
    b.settings.typeGameContinue = 2;
    b.game.onContinue = true;
    b.game.onWin = true;
    b.run.blockTopSend = true;
    b.settings.contPlay = 4;
    b.run.onSaveTop = "onsave";
    b.top.levelStatTop[1] = 77;
    b.house.numShowBanner = 1;
    b.setLanguage(1);

    b.resetGame();

    // score20 (13) is the top list's entry threshold and holds through a new game.
    const int ints[16] = {3, 3, 1, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 500, 0, 0};
    // A new game has 3 black balls, 3 last chances, level 1, bonus 1 and 6 active balls.
    // bestRecord, at index 12, goes from 1300 back to 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(*snapshotInts(b)[i], ints[i]) << "int field " << i;
    // Only onPause, at index 2, is true after a reset.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*snapshotBools(b)[i], i == 2) << "bool field " << i;
    EXPECT_EQ(*b.game.levelStat, GameRecord::LevelScores{});

    // Not part of a game.
    EXPECT_EQ(b.settings.isDiff, 1);
    EXPECT_EQ(b.levels.winBonus, 200);
    EXPECT_EQ(levels(b.levels.targetRadius), (Row{22, 21, 20, 18, 17, 16, 15}));
    EXPECT_EQ(b.settings.typeGame, 2);
    EXPECT_EQ(b.settings.typeGameContinue, 2);
    EXPECT_EQ(levels(b.levels.gameType), (Row{2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(b.game.onContinue);
    EXPECT_TRUE(b.game.onWin);
    EXPECT_TRUE(b.run.blockTopSend);
    EXPECT_EQ(b.settings.contPlay, 4);
    EXPECT_EQ(b.run.onSaveTop, "onsave");
    EXPECT_EQ(b.top.levelStatTop[1], 77);
    EXPECT_EQ(b.house.numShowBanner, 1);
    EXPECT_EQ(b.texts.myText.data(), b.texts.myTextRus.data());
}

TEST_F(GameRecordTest, ResetGameLeavesTheSnapshotItsScores) {
    playSomething(b);
    b.saveGame();
    // Saving shares the score array instead of copying it. That is harmless only as long as
    // resetGame gives the running game a new array; zeroing the shared one would wipe the saved
    // scores.
    ASSERT_EQ(b.snapshot.levelStatSave, b.game.levelStat);

    b.resetGame();
    (*b.game.levelStat)[1] = 999;

    EXPECT_NE(b.game.levelStat, b.snapshot.levelStatSave);
    EXPECT_EQ((*b.snapshot.levelStatSave)[1], 60);
    EXPECT_EQ((*b.snapshot.levelStatSave)[2], 45);
}

TEST_F(GameRecordTest, SetLanguagePointsAtTheTableItself) {
    struct Case {
        int language;
        // Only 0 selects English; any other number, negative ones included, selects Russian. The
        // closing 0 checks the way back.
        bool russian;
    } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}, {0, false}};
    for (const Case& c : cases) {
        b.setLanguage(c.language);
        const auto& table = c.russian ? textTables::myTextRus() : textTables::myTextEng();
        // Equal addresses show that the text is a view of the table and not a copy.
        EXPECT_EQ(b.texts.myText.data(), table.data()) << "language " << c.language;
        EXPECT_EQ(b.texts.myText.size(), 39u);
    }
    b.setLanguage(2);
    EXPECT_EQ(b.texts.myText[8], "Уровень Пройден !");
}

TEST_F(GameRecordTest, TextFieldsViewTheTables) {
    EXPECT_EQ(b.texts.myTextEng.data(), textTables::myTextEng().data());
    EXPECT_EQ(b.texts.myTextRus.data(), textTables::myTextRus().data());
    EXPECT_EQ(b.texts.myTextMenuEng.data(), textTables::myTextMenuEng().data());
    EXPECT_EQ(b.texts.myTextMenuRus.data(), textTables::myTextMenuRus().data());
    EXPECT_EQ(b.texts.myTextGameEng.data(), textTables::myTextGameEng().data());
    EXPECT_EQ(b.texts.myTextGameRus.data(), textTables::myTextGameRus().data());
    EXPECT_EQ(b.texts.myTextMenuRus.size(), 61u);
    EXPECT_EQ(b.texts.myTextGameEng.size(), 18u);
}

TEST_F(GameRecordTest, SaveGameTakesTheFieldsInFileOrder) {
    // A distinct number per field, so two swapped fields can't cancel out. Level 102 and star 107
    // are far outside their tables and must still be stored as they are: limits apply in contGame,
    // not on saving.
    for (int i = 0; i < 16; ++i) *snapshotInts(b)[i] = 100 + i;
    for (int i = 0; i < 9; ++i) *snapshotBools(b)[i] = i % 3 == 0;
    b.snapshot.ballArrayPos[3] = {12.5f, -40.0f};

    b.saveGame();

    ASSERT_EQ(b.snapshot.masInt.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.snapshot.masInt[i], 100 + i) << "masInt " << i;
    ASSERT_EQ(b.snapshot.masBool.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b.snapshot.masBool[i], i % 3 == 0) << "masBool " << i;
    EXPECT_EQ(b.snapshot.levelStatSave, b.game.levelStat);
    EXPECT_FLOAT_EQ(b.snapshot.ballArrayPos[3].x, 12.5f);
    EXPECT_FLOAT_EQ(b.snapshot.ballArrayPos[3].y, -40.0f);

    // The snapshot is a copy of the values, not a view of the fields.
    b.game.myScore = 1;
    b.holds.onPause = true;
    EXPECT_EQ(b.snapshot.masInt[10], 110);
    // Index 2 was saved as false, since 2 % 3 is not 0, and setting onPause afterwards doesn't
    // reach it.
    EXPECT_FALSE(b.snapshot.masBool[2]);
}

TEST_F(GameRecordTest, ContGameBringsBackTheSavedGame) {
    playSomething(b);
    b.saveGame();
    // The copy shares the score array with the record, so it can serve for the plain fields only;
    // the scores are checked against the literals 60 and 45 below.
    const GameRecord saved = b;

    // Leave for the menu and start something else.
    b.resetGame();
    b.game.myScore = 5;
    b.game.onSave = false;

    b.contGame();

    for (int i = 0; i < 16; ++i) EXPECT_EQ(*snapshotInts(b)[i], *snapshotInts(saved)[i]) << "int field " << i;
    // Stops at 8 because onSave, the ninth flag, follows a different rule. It was saved as true,
    // so the false below shows that contGame left it alone.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(*snapshotBools(b)[i], *snapshotBools(saved)[i]) << "bool field " << i;
    EXPECT_FALSE(b.game.onSave) << "onSave is kept in the snapshot but not restored";
    // The array is shared again after continuing, so scores written from here on also reach the
    // snapshot until the next resetGame.
    EXPECT_EQ(b.game.levelStat, b.snapshot.levelStatSave);
    EXPECT_EQ((*b.game.levelStat)[1], 60);
    EXPECT_EQ((*b.game.levelStat)[2], 45);
}

// SetUp leaves masInt and masBool empty, which is how a record without a saved game looks.
// contGame must then keep the running game, score array included.
TEST_F(GameRecordTest, ContGameWithoutSnapshotChangesNothing) {
    playSomething(b);
    const auto scores = b.game.levelStat;
    b.contGame();
    EXPECT_EQ(b.game.numLevel, 3);
    EXPECT_EQ(b.game.myScore, 180);
    EXPECT_EQ(b.game.levelStat, scores);
}

TEST_F(GameRecordTest, ContGameKeepsLevelAndStarInsideTheirTables) {
    // Needed first: it fills masInt, so the loop has entries to overwrite and contGame has a
    // snapshot to restore.
    b.saveGame();
    struct Case {
        int level, star, wantLevel, wantStar;
    } cases[] = {{99, 7, 7, 6}, {0, -3, 1, 0}, {-5, 100, 1, 6}, {4, 2, 4, 2}};
    for (const Case& c : cases) {
        b.snapshot.masInt[2] = c.level;
        b.snapshot.masInt[7] = c.star;
        b.contGame();
        EXPECT_EQ(b.game.numLevel, c.wantLevel) << c.level;
        EXPECT_EQ(b.game.starPocket, c.wantStar) << c.star;
    }
}

}  // namespace
