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

// A field of the snapshot: its part of the record and its member there.
using IntField = int& (*)(GameRecord&);
using BoolField = bool& (*)(GameRecord&);
template <auto part, auto member>
constexpr auto& partField(GameRecord& b) {
    return (b.*part).*member;
}
using Record = GameRecord;
inline constexpr IntField numBlackBall = &partField<&Record::game, &Record::Game::numBlackBall>;
inline constexpr IntField lastChance = &partField<&Record::game, &Record::Game::lastChance>;
inline constexpr IntField numLevel = &partField<&Record::game, &Record::Game::numLevel>;
inline constexpr IntField xBonus = &partField<&Record::game, &Record::Game::xBonus>;
inline constexpr IntField numActiveBall = &partField<&Record::level, &Record::Level::numActiveBall>;
inline constexpr IntField numShoot = &partField<&Record::level, &Record::Level::numShoot>;
inline constexpr IntField numDoubleShoot = &partField<&Record::level, &Record::Level::numDoubleShoot>;
inline constexpr IntField starPocket = &partField<&Record::game, &Record::Game::starPocket>;
inline constexpr IntField starCont = &partField<&Record::game, &Record::Game::starCont>;
inline constexpr IntField numBlackBallContact = &partField<&Record::level, &Record::Level::numBlackBallContact>;
inline constexpr IntField myScore = &partField<&Record::game, &Record::Game::myScore>;
inline constexpr IntField myScoreStat = &partField<&Record::game, &Record::Game::myScoreStat>;
inline constexpr IntField bestRecord = &partField<&Record::top, &Record::Top::bestRecord>;
inline constexpr IntField score20 = &partField<&Record::top, &Record::Top::score20>;
inline constexpr IntField numDouble = &partField<&Record::game, &Record::Game::numDouble>;
inline constexpr IntField numNewRecord = &partField<&Record::game, &Record::Game::numNewRecord>;

// masInt, in file order (fields 14 to 29). score20 is written but not put
// back: the top list's threshold is the list's own, read by the menu.
inline constexpr std::array<IntField, 16> kIntFields{
    numBlackBall, lastChance,          numLevel, xBonus,      numActiveBall, numShoot, numDoubleShoot, starPocket,
    starCont,     numBlackBallContact, myScore,  myScoreStat, bestRecord,    score20,  numDouble,      numNewRecord};
// masBool, in file order (fields 30 to 38). The last, onSave, travels with
// the snapshot but is not put back.
inline constexpr std::array<BoolField, 9> kBoolFields{
    &partField<&Record::game, &Record::Game::randomStar>, &partField<&Record::level, &Record::Level::firstShoot>,
    &partField<&Record::holds, &Record::Holds::onPause>,  &partField<&Record::level, &Record::Level::onPauseMenu>,
    &partField<&Record::holds, &Record::Holds::onShoot>,  &partField<&Record::holds, &Record::Holds::onEffectScore>,
    &partField<&Record::level, &Record::Level::endLevel>, &partField<&Record::holds, &Record::Holds::onPower>,
    &partField<&Record::game, &Record::Game::onSave>};
inline constexpr size_t kRestoredBools = 8;
inline constexpr size_t kFields = 7 + 7 + kIntFields.size() + kBoolFields.size() + 11;

// Where a field of the record stands in masInt.
constexpr size_t intIndex(IntField field) {
    for (size_t i = 0; i < kIntFields.size(); ++i)
        if (kIntFields[i] == field) return i;
    return kIntFields.size();
}

// The text of the file when there is no saved game.
inline constexpr const char* kNoSavedGame = "0";
// A saved game is one line of about 300 bytes; anything far larger is not ours.
inline constexpr size_t kMaxBytes = 64 * 1024;

// The snapshot as a file line; nothing while no snapshot was taken.
std::optional<std::string> encode(const GameRecord::Snapshot& s);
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
