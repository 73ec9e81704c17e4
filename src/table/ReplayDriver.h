#pragma once
// Plays recorded moves into the running table as a player would: closes
// the level chart and the banner between levels, takes the video offer's
// spare ball, and when the table waits for a strike, turns the cue to the
// recorded angle and strikes with the recorded power. app::TablePlayer runs
// it after each frame it steps, as fast as the CPU allows; a watched game of
// the world top runs it inside the frame at the viewer's speed, with a
// pause for the eye before each strike and each screen closed (game time,
// so the speed scales them).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/Replay.h"

struct TableController;
struct LevelChart;
namespace platform {
class GameObject;
}

namespace replayDriver {

struct Pace {
    float beforeClose = 0;   // a level chart or banner stays this long
    float beforeStrike = 0;  // the cue turns to its angle over this time, then strikes
};

enum class Step {
    Busy,        // the table is doing something, or the driver waits for the eye
    Struck,      // a strike was made this frame
    OutOfMoves,  // the table waits for a strike the replay does not have
    // The next move takes the spare balls, the table waits for a strike and
    // no offer is open: none can open before the next strike, so these
    // moves are not this game's.
    SpareBallsUnoffered,
};

// The table of the current scene, if it is one.
TableController* table();
// Whether the table waits for the player's next strike.
bool readyToStrike(TableController& table);

class Driver {
public:
    explicit Driver(std::vector<replay::Move> moves = {}, Pace pace = {}) : moves_(std::move(moves)), pace_(pace) {}
    // After a frame of the table scene.
    Step afterFrame();
    // Moves not played yet.
    bool movesLeft() const { return next_ < moves_.size(); }
    int strikes() const { return strikes_; }

private:
    // How long (game time) the driver has waited for the thing it is about
    // to do; true when it has waited `seconds`.
    bool waited(int what, float seconds);

    // What afterFrame looks up in the scene, kept while its make-up stands.
    struct SceneLookups {
        std::uint64_t structure = 0;
        TableController* table = nullptr;
        LevelChart* chart = nullptr;
        std::vector<platform::GameObject*> closeStat, closeBut;  // in the scene's order
        void refresh();
    };

    std::vector<replay::Move> moves_;
    Pace pace_;
    SceneLookups lookups_;
    std::size_t next_ = 0;
    int strikes_ = 0;
    int waitingFor_ = 0;
    double waitStart_ = 0;
    float cueFrom_ = 0;
};

}  // namespace replayDriver
