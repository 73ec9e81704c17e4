#pragma once
// The saved game (gamedata_v3.svd) and the snapshot it carries. This is the
// one place that knows the snapshot's field order, the file's line and the
// "no saved game" marker, and the one writer of the file: every write is a
// whole file of one line with its line feed. The game record takes and puts
// back the snapshot through the field tables below; the menu's record keeper
// reads, writes and clears the file; the table and the end screens clear it.
//
// The line: 7 x, 7 y of the balls, the 16 integers, the 9 booleans, the 11
// level scores, joined by "&"; or "0" for no saved game.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "game/GameRecord.h"

namespace savedGame {

// masInt, in file order (fields 14 to 29). score20 is written but not put
// back: the top list's threshold is the list's own, read by the menu.
inline constexpr std::array<int GameRecord::*, 16> kIntFields{
    &GameRecord::numBlackBall, &GameRecord::lastChance,    &GameRecord::numLevel,       &GameRecord::xBonus,
    &GameRecord::numActiveBall, &GameRecord::numShoot,     &GameRecord::numDoubleShoot, &GameRecord::starPocket,
    &GameRecord::starCont,     &GameRecord::numBlackBallContact, &GameRecord::myScore,  &GameRecord::myScoreStat,
    &GameRecord::bestRecord,   &GameRecord::score20,       &GameRecord::numDouble,      &GameRecord::numNewRecord};
// masBool, in file order (fields 30 to 38). The last, onSave, travels with
// the snapshot but is not put back.
inline constexpr std::array<bool GameRecord::*, 9> kBoolFields{
    &GameRecord::randomStar, &GameRecord::firstShoot, &GameRecord::onPause, &GameRecord::onPauseMenu,
    &GameRecord::onShoot,    &GameRecord::onEffectScore, &GameRecord::endLevel, &GameRecord::onPower,
    &GameRecord::onSave};
inline constexpr size_t kRestoredBools = 8;
inline constexpr size_t kFields = 7 + 7 + kIntFields.size() + kBoolFields.size() + 11;

// Where a field of the record stands in masInt.
constexpr size_t intIndex(int GameRecord::*field) {
    for (size_t i = 0; i < kIntFields.size(); ++i)
        if (kIntFields[i] == field) return i;
    return kIntFields.size();
}

// The text of the file when there is no saved game.
inline constexpr const char* kNoSavedGame = "0";
// A saved game is one line of about 300 bytes; anything far larger is not ours.
inline constexpr size_t kMaxBytes = 64 * 1024;

// The record's snapshot as a file line; nothing while no snapshot was taken.
std::optional<std::string> encode(const GameRecord& b);
// Fills the record's snapshot from a file line and puts the game back from
// it (contGame), restored values kept inside what the tables allow. A line
// that is not exactly 50 convertible fields (fewer or more) changes nothing
// and answers false.
bool decode(const std::string& line, GameRecord& b);

// The line that decides: the file's last line that is not blank, "0" for a
// file without one; nothing when the file is missing or cannot be read.
std::optional<std::string> readLine(const std::string& fullPath);
bool isNoSavedGame(const std::string& line);

// The one writer: the file becomes the line and a line feed.
bool write(const std::string& fullPath, const std::string& line);
// "0": no saved game.
bool clear(const std::string& fullPath);
// The ends of a game clear only a file that exists; a missing one stays missing.
bool clearIfExists(const std::string& fullPath);

}  // namespace savedGame
