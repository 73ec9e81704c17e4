#pragma once
// A whole game played by the built-in player at the table, headless and as
// fast as the CPU allows, and the replay the game recorded of it: valid
// replays for the replay benchmark and the record-replays tool.
//
// It takes over the process's engine and game record (both one per process)
// and leaves the engine reset: set the data directory first.
#include <cstdint>
#include <functional>
#include <string>

namespace app {

struct AutoplayGame {
    std::string replayJson;  // empty when no game ended within four hours of game time
    long long total = 0;
};

// frames gives each frame's time; empty for even 1/60 s frames.
AutoplayGame recordAutoplayGame(int difficulty, int bonusType, std::uint64_t seed,
                                const std::function<float()>& frames = {});

}  // namespace app
