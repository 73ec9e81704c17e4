#pragma once
// Puts the game's process-wide state back to a fresh start between tests.
namespace support {
void resetGameState();
}
