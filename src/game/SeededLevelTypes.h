#pragma once
// The bonus types of a Random game's levels, drawn from the game's seed, so
// that a dealt seed fixes the whole table and not only its balls: a player
// cannot keep the seed and shop for kinder level types. The table takes them
// when a Random game starts at level 1 (replayRecorder::beginGame), and the
// replay player refuses a Random replay whose level types are not these.
//
// A generator of its own, started from the seed: the table's random source,
// seeded with the same number, draws exactly as it did before.
#include <cstdint>

#include "game/LevelTables.h"

namespace seededLevelTypes {

// Elements 1 to 7 hold levelTables::bonusDouble or bonusTarget; the first two
// levels and the last two always show both types. Elements 0, 8, 9 hold 0.
levelTables::LevelTable of(std::uint64_t seed);

}  // namespace seededLevelTypes
