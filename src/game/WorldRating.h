#pragma once
// The game's side of the world rating: sends finished games (their replays)
// to the rating server and fetches its top list, in the background. Nothing
// here waits: requests go through the process's web client, which is polled
// each frame, and this is polled right after it.
//
// A game to send is first written to the waiting games (RatingQueueFile),
// then posted, oldest first, one at a time. Only the server's own words take
// it out of the file: a 201 that reads as {"score","rank"} (ranked) or a 4xx
// but 408 and 429 that reads as {"error":...} (refused: final, logged).
// Anything else (no answer, a redirect, a 5xx, 408, 429, a page that is not
// the server's answer) keeps it there and stops sending for this run: the
// next start sends what waits (or the next game sent in this run tries
// again). Posts never follow a redirect. Without a rating host nothing is
// sent or fetched.
//
// The player's id and name live in RatingPlayerFile; the name is asked once.
#include <optional>
#include <string>

#include "game/RatingWire.h"

namespace worldRating {

// A rating host is set: the menu's online button and the end screens' send work.
bool enabled();
// At boot: reads the player file (the id made once) and the waiting games,
// starts sending them, and polls itself each frame from then on.
void start();
// Back to nothing read, nothing pending (tests, between boots).
void reset();

const std::string& installId();
// The name the player chose; empty until asked.
const std::string& playerName();
bool nameAsked();
// Checked as the server checks it; false (and nothing kept) for a bad name.
bool setPlayerName(const std::string& name);
// The name a game is sent with: the chosen one, else "Player".
std::string nameToSend();

enum class Send { Unknown, Sending, Ranked, Waiting, Refused };
struct SendStatus {
    Send state = Send::Unknown;
    rating::Ranked ranked;  // for Ranked: the score the server computed and the place
};
// Queues a finished game's replay and sends it; answers a ticket to follow it
// with (0 when there is nothing to send: no host, no replay, or an offline
// game's, whose seed no server dealt).
int submit(const std::string& replayJson);
SendStatus status(int ticket);
// Games in the waiting file (what has not been answered for).
std::size_t waiting();

enum class Top { None, Loading, Loaded, Failed };
struct TopState {
    Top state = Top::None;
    int difficulty = 0;
    rating::TopList list;
    int version = 0;  // grows with every change, for whoever shows it
    std::string day;  // the daily table's UTC day; empty for the all-time table
};
// Asks for the world top 20 of the difficulty with this install's own place,
// of all time or, with a day ("YYYY-MM-DD"), of that day's daily table; a
// request for it already running is kept.
void fetchTop(int difficulty, const std::string& day = {});
const TopState& top();

// The entries the top window shows.
inline constexpr int kTopEntries = 20;

// While a game of the world top is watched (game/WatchedGame.h): no answer
// is taken in (they wait for the player's own folder) and nothing is queued.
void hold(bool on);

// Runs the answers that have arrived; start() has the engine call it each frame.
void poll();

}  // namespace worldRating
