#pragma once
// Whole games played by the built-in player at the table and recorded as
// replays, for the tests of the replay player and the rating server.
#include <cstdint>
#include <functional>
#include <string>

#include "game/GameRecord.h"

namespace support {

struct RecordedGame {
    std::string json;  // the replay; empty when no game ended
    GameRecord::LevelScores stat{};
    int total = 0;
    int shots = 0;
};

// One game on these settings, with these frame times (empty: even 1/60 s frames).
RecordedGame recordGame(int difficulty, int bonusType, std::uint64_t seed, std::function<float()> frames = {});

}  // namespace support
