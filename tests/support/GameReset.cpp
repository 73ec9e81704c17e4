#include "support/GameReset.h"

#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"

namespace support {
void resetGameState() {
    GameRecord::get().reinit();
    replayRecorder::reset();
}
}  // namespace support
