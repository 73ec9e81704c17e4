/*
 * Steps the engine one fixed frame, then lets the replay driver make the player's move on the
 * result.
 */
#include "app/TablePlayer.h"

#include "platform/Engine.h"

namespace app {

TableController* TablePlayer::table() { return replayDriver::table(); }

bool TablePlayer::readyToStrike(TableController& table) { return replayDriver::readyToStrike(table); }

void TablePlayer::step() {
    if (ahead_)
        platform::Engine::get().frameAhead(kFrame);
    else
        platform::Engine::get().frame(kFrame);
    const auto next = driver_.afterFrame();
    waiting_ = next == replayDriver::Step::OutOfMoves;
    // Latched, unlike waiting_, which each step sets anew: a later step cannot hide the refusal.
    if (next == replayDriver::Step::SpareBallsUnoffered) unoffered_ = true;
}

}  // namespace app
