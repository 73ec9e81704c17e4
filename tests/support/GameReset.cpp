#include "support/GameReset.h"

#include "game/GameRecord.h"

namespace support {
void resetGameState() { GameRecord::get().reinit(); }
}  // namespace support
