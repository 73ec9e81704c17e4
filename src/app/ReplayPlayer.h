#pragma once
// Plays a replay (game/Replay.h) again, headless and as fast as the CPU
// allows, through the same table scene and table code a player's game runs
// on, and says what it scored. The game's tests and the rating server call
// it; it is the one judge of what a replay is worth.
//
// It takes over the process's engine and game record (both are one per
// process) and leaves them reset: call it where no game is running, with a
// data directory that may be written (the table clears its saved game there).
#include <array>
#include <string>

#include "game/Replay.h"

namespace app {

struct ReplayLimits {
    // Game time a replay may take; 0: by its number of moves, room for the
    // slowest real play of each and for the levels' ends.
    double maxGameSeconds = 0;
    // Real time a replay may take; 0 for no limit.
    double maxWallSeconds = 0;
};

struct ReplayOutcome {
    bool played = false;
    std::string error;  // why it could not be played, when it could not
    std::array<int, 8> levelScores{};  // [1..7] the levels' scores, [0] unused
    int winBonus = 0;
    long long total = 0;
    int strikes = 0;
    double gameSeconds = 0;
    // The replay the table recorded while playing this one: the same, when the
    // game went as the replay says.
    std::string recorded;
};

ReplayOutcome playReplay(const replay::Replay& r, const ReplayLimits& limits = {});

}  // namespace app
