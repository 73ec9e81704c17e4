// A Random game's level types come from its seed: the table plays them, the
// replay records them, and the replay player refuses any other.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/ReplayPlayer.h"
#include "game/LevelTables.h"
#include "game/Replay.h"
#include "game/SeededLevelTypes.h"
#include "support/Harness.h"
#include "support/RecordedGames.h"

namespace {

std::vector<int> levelsOf(const levelTables::LevelTable& t) { return {t.begin() + 1, t.begin() + 8}; }

TEST(SeededLevelTypes, ASeedGivesOneRandomTableOfBothTypes) {
    std::set<std::vector<int>> tables;
    std::set<int> middle;  // what levels 3 to 5 took over all seeds
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const auto t = seededLevelTypes::of(seed);
        EXPECT_EQ(t, seededLevelTypes::of(seed)) << "the same seed, the same table";
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[8], 0);
        for (int i = 1; i <= 7; ++i)
            ASSERT_TRUE(t[i] == levelTables::bonusDouble || t[i] == levelTables::bonusTarget) << "seed " << seed;
        EXPECT_NE(t[1], t[2]) << "seed " << seed;
        EXPECT_NE(t[6], t[7]) << "seed " << seed;
        for (int i = 3; i <= 5; ++i) middle.insert(t[i]);
        tables.insert(levelsOf(t));
    }
    EXPECT_EQ(middle.size(), 2u);
    // 2 x 2 x 2 x 2 x 2 = 32 tables are possible; 200 seeds reach nearly all.
    EXPECT_GE(tables.size(), 28u);
}

TEST(SeededLevelTypes, ARandomGameAtTheTablePlaysItsSeedsTypesAndAnyOtherIsRefused) {
    for (std::uint64_t drawSeed : {41u, 42u}) {
        SCOPED_TRACE(drawSeed);
        // The menu drew level types of its own from the random source before
        // the table started; the table's new game replaces them with the seed's.
        auto rec = support::recordGame(1, levelTables::typeRandom, drawSeed);
        ASSERT_FALSE(rec.json.empty());
        auto read = replay::read(rec.json);
        ASSERT_TRUE(read.replay) << read.error;
        const replay::Replay base = *read.replay;
        EXPECT_EQ(base.levelTypes, levelsOf(seededLevelTypes::of(base.seed)));
        {
            support::Harness h;
            auto out = app::playReplay(base);
            EXPECT_TRUE(out.played) << out.error;
            EXPECT_EQ(out.recorded, rec.json);
        }
        // Level 3 of the other type: still a table a Random game can have, but
        // not this seed's. And the seed's levels under another seed.
        replay::Replay otherTypes = base;
        otherTypes.levelTypes[2] = otherTypes.levelTypes[2] == levelTables::bonusDouble ? levelTables::bonusTarget
                                                                                         : levelTables::bonusDouble;
        replay::Replay otherSeed = base;
        for (std::uint64_t s = base.seed + 1;; ++s)
            if (levelsOf(seededLevelTypes::of(s)) != base.levelTypes) {
                otherSeed.seed = s;
                break;
            }
        for (const auto* r : {&otherTypes, &otherSeed}) {
            support::Harness h;
            auto out = app::playReplay(*r);
            EXPECT_FALSE(out.played);
            EXPECT_NE(out.error.find("not the seed's"), std::string::npos) << out.error;
        }
    }
}

}  // namespace
