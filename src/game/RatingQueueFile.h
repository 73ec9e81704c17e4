#pragma once
// Finished games waiting for the world rating: a replay a line, oldest
// first, in a file of its own in the data folder. A game is written here
// before it is sent and taken out once the server has answered for it (ranked
// or refused), so a game is never lost to a network that is down or a game
// that is quit. At most kMaxGames wait: a new one pushes the oldest out.
#include <string>
#include <vector>

namespace ratingQueueFile {

inline constexpr const char* kFileName = "rating-queue.txt";
inline constexpr std::size_t kMaxGames = 10;

// The replays of the file; a line that is not a whole replay of a dealt game
// from level 1 is dropped (and logged), a file that cannot be read counts as
// empty. Never more than kMaxGames, the newest.
std::vector<std::string> load();
bool save(const std::vector<std::string>& replays);

}  // namespace ratingQueueFile
