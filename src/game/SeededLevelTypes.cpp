#include "game/SeededLevelTypes.h"

#include <random>

#include "platform/Random.h"

namespace seededLevelTypes {
namespace {

// below() takes a plain function: the generator of the draw in progress.
std::mt19937_64* current = nullptr;
std::uint64_t draw() { return static_cast<std::uint64_t>((*current)()); }

// Set apart from the table's own stream, which starts from the bare seed.
constexpr std::uint64_t kStream = 0x6c6576656c747970ULL;

int opposite(int type) { return type == levelTables::bonusDouble ? levelTables::bonusTarget : levelTables::bonusDouble; }

}  // namespace

levelTables::LevelTable of(std::uint64_t seed) {
    std::mt19937_64 generator{seed ^ kStream};
    current = &generator;
    levelTables::LevelTable types{};
    for (std::size_t i = 1; i <= 7; ++i) {
        // 51..99 is Target: 49 of 100, as the menu's draw for a continued game.
        types[i] = platform::random::below(100, draw) > 50 ? levelTables::bonusTarget : levelTables::bonusDouble;
        if (i == 2) types[2] = opposite(types[1]);
        if (i == 7) types[7] = opposite(types[6]);
    }
    current = nullptr;
    return types;
}

}  // namespace seededLevelTypes
