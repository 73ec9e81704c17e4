#pragma once
// The replay of the saved game so far, in a file of its own beside the saved
// game ("rating-saved-game.txt"): one line, the replay with the score the game
// had when it was saved, or "0" for none. The table writes it whenever it
// takes the snapshot of a game (Save & End, an exit the player did not choose)
// and takes it back when that game is continued, so the continued game goes on
// with its replay and is still sent and ranked as one game. The saved game's
// own file stays exactly as it was.
#include <optional>
#include <string>

#include "game/Replay.h"

namespace savedReplayFile {

inline constexpr const char* kFileName = "rating-saved-game.txt";

// The replay so far of a game with this score; "0" for a game that has none
// (a continued game that was not recorded, one that outgrew the replay).
bool save(const std::optional<replay::Replay>& soFar, long long score);
// The replay kept for the saved game, read and the file cleared: a saved game
// is continued once. Nothing for "0", a missing file or a line that is not a
// whole replay of this version.
std::optional<replay::Replay> take();
bool clear();

}  // namespace savedReplayFile
