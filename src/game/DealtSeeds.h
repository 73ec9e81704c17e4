#pragma once
// Seeds dealt by the world rating's server, each with its token: a rated
// game is played on a table the server chose, not one the player shopped
// for. While the menu is open with a rating host set, the game asks
// POST /rating/v1/seeds whenever it keeps none, and keeps what it is dealt
// (at most kMaxKept) in "rating-seeds.txt" in the data folder, so a player
// who lost the connection still plays a few rated games, sent later.
//
// A new game at level 1 takes the next kept seed (dealNextGame): the recorder
// plays it and records its token. With none kept the game is an offline one:
// its seed comes from the random source, its token is "", and it is never
// sent. The day's table (fetchDaily, dealDailyGame) is asked for when the
// player opens it and is not kept in the file.
//
// The file: a seed a line, oldest first, "SEED TOKEN" (the seed in decimal,
// the token as the server wrote it). A line that is not that is skipped.
// Writes go through the worker's atomic writes, as the other files' do. A
// second copy of the game on the same folder leaves the file's seeds to the
// first.
#include <cstdint>
#include <string>
#include <vector>

#include "game/RatingWire.h"

namespace dealtSeeds {

inline constexpr const char* kFileName = "rating-seeds.txt";
inline constexpr std::size_t kMaxKept = 5;
// After a failed ask, the menu asks again this much game time later.
inline constexpr double kRetrySeconds = 60;

// At boot with a rating host (worldRating::start): reads the kept seeds.
void start();
// Back to nothing kept, nothing asked (tests, between boots).
void reset();

// The menu, every frame it is open: asks for seeds when none is kept and no
// ask runs (after a failure, not before kRetrySeconds).
void askInMenu();
// Runs the answers that have arrived; worldRating's poll calls it each frame.
void poll();

const std::vector<rating::DealtSeed>& kept();

// A new game at level 1 is about to start: the next kept seed and its token
// go to the recorder and leave the file. False when none is kept: the game
// is an offline one.
bool dealNextGame();

enum class Daily { None, Loading, Ready, Failed };
struct DailyState {
    Daily state = Daily::None;
    int difficulty = 0;
    std::string day;  // the server's UTC day, "YYYY-MM-DD"
    rating::DealtSeed seed;
    int version = 0;  // grows with every change, for whoever shows it
};
// Today's UTC date, "YYYY-MM-DD", from the system clock: the day whose table
// the window shows.
std::string todayUtc();

// Asks for the day's seed of the difficulty (one for everyone, a token for
// this install); an answer for it already in or on its way is kept.
void fetchDaily(int difficulty);
const DailyState& daily();
// The day's seed of the difficulty is in: the recorder plays the next game
// on it as a daily one. False otherwise.
bool dealDailyGame(int difficulty);

}  // namespace dealtSeeds
