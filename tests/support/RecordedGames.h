#pragma once
// Whole games played by the built-in player at the table and recorded as
// replays, for the tests of the replay player and the rating server.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/GameRecord.h"

namespace support {

struct RecordedGame {
    std::string json;  // the replay; empty when no game ended
    GameRecord::LevelScores stat{};
    int total = 0;
    int shots = 0;
};

// A seed the rating server dealt, with its token: the game plays on it.
struct DealtSeed {
    std::uint64_t seed = 0;
    std::string token;
    bool daily = false;
};

// One game on these settings, with these frame times (empty: even 1/60 s
// frames). seed seeds the random source the game draws its own seed from;
// with dealt the game plays on the dealt seed and records its token instead.
RecordedGame recordGame(int difficulty, int bonusType, std::uint64_t seed, std::function<float()> frames = {},
                        const std::optional<DealtSeed>& dealt = std::nullopt);

}  // namespace support
