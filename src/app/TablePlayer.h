#pragma once
// Plays moves on the table as a player's fingers would: a strike when the
// table waits for one, the video offer's spare ball when it is offered, and a
// tap that closes each screen between levels. The replay player plays a whole
// game with it; a continued game runs its recorded moves again with it; a game
// left in the middle of a shot plays the shot out with it. One step is one
// frame of 1/60 s of game time, so it runs only outside the engine's frame.
// What a player does after each frame is replayDriver's (a watched game of
// the world top does the same at its own pace).
#include <cstddef>
#include <utility>
#include <vector>

#include "game/Replay.h"
#include "table/ReplayDriver.h"

struct TableController;

namespace app {

class TablePlayer {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Ahead: frames of game time only (Engine::frameAhead), for a game played
    // on at once while the player waits; otherwise whole frames, as a replay
    // plays.
    explicit TablePlayer(std::vector<replay::Move> moves = {}, bool ahead = false)
        : driver_(std::move(moves)), ahead_(ahead) {}

    // One frame, then what a player would do after it.
    void step();
    // The table waits for a strike, and no move is left to make: the game
    // stands where the moves leave it.
    bool waiting() const { return waiting_; }
    bool movesLeft() const { return driver_.movesLeft(); }
    // The next move takes the spare balls, and the table waits for a strike
    // with no offer open: the moves cannot go on.
    bool spareBallsUnoffered() const { return unoffered_; }
    int strikes() const { return driver_.strikes(); }

    // The table of the current scene, if it is one.
    static TableController* table();
    // Whether the table waits for the player's next strike.
    static bool readyToStrike(TableController& table);

private:
    replayDriver::Driver driver_;
    bool waiting_ = false;
    bool unoffered_ = false;
    bool ahead_ = false;
};

}  // namespace app
