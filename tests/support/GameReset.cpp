#include "support/GameReset.h"

#include "state/Balance.h"

namespace support {
void resetGameState() { Balance::get().reinit(); }
}  // namespace support
