#pragma once
// The world rating's player file: this install's random id, made once, and
// the name the player chose, asked once. Two lines, the id then the name:
//   k3Xb9QmT2cVh7LpZ
//   Player
// A file of its own in the data folder, beside the settings. A missing or
// unreadable file, or a bad id, gives a new id; a missing or bad name means
// the name has not been asked yet.
#include <string>

namespace ratingPlayerFile {

inline constexpr const char* kFileName = "rating-player.txt";
inline constexpr const char* kDefaultName = "Player";

struct Player {
    std::string installId;
    std::string name;  // empty: not asked yet
};

// Reads the file of the data folder; a new id (written at once) when it has none.
Player load();
bool save(const Player& p);
// 16 letters and digits from the system's random source: never the game's
// own random source, which replays and seeds must keep to themselves.
std::string newInstallId();

}  // namespace ratingPlayerFile
