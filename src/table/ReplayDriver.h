#pragma once
// Plays a replay's moves into the running table as a player would: closes
// the level chart and the banner between levels, takes the video offer's
// spare ball, and when the table waits for a strike, turns the cue to the
// recorded angle and strikes with the recorded power. app::playReplay runs
// it after every frame as fast as the CPU allows; a watched game of the
// world top runs it at the viewer's speed, with a pause for the eye before
// each strike and each screen closed (game time, so the speed scales them).
#include <cstddef>

#include "game/Replay.h"

namespace replayDriver {

struct Pace {
    float beforeClose = 0;   // a level chart or banner stays this long
    float beforeStrike = 0;  // the cue turns to its angle over this time, then strikes
};

enum class Step {
    Busy,        // the table is doing something, or the driver waits for the eye
    Struck,      // a strike was made this frame
    OutOfMoves,  // the table waits for a strike the replay does not have
};

class Driver {
public:
    explicit Driver(const replay::Replay& r, Pace pace = {}) : replay_(&r), pace_(pace) {}
    // After a frame of the table scene.
    Step afterFrame();
    // Moves not played yet.
    bool movesLeft() const { return next_ < replay_->moves.size(); }
    int strikes() const { return strikes_; }

private:
    // How long (game time) the driver has waited for the thing it is about
    // to do; true when it has waited `seconds`.
    bool waited(int what, float seconds);

    const replay::Replay* replay_;
    Pace pace_;
    std::size_t next_ = 0;
    int strikes_ = 0;
    int waitingFor_ = 0;
    double waitStart_ = 0;
    float cueFrom_ = 0;
};

}  // namespace replayDriver
