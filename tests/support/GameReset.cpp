/*
 * Clears the record, replay recorder, rating and watched game, so no test inherits another's
 * state.
 */
#include "support/GameReset.h"

#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/WatchedGame.h"
#include "game/WorldRating.h"

namespace support {
void resetGameState() {
    GameRecord::get().reinit();
    replayRecorder::reset();
    worldRating::reset();
    watchedGame::reset();
}
}  // namespace support
