#pragma once
// Where the rating keeps its games: every accepted game, each install's best
// per difficulty, ranked, the daily tables, and the tokens it dealt. The
// server holds no other state, so several copies can share one database.
// SqliteStore is the default.
//
// A database error is never taken for "nothing there": every answer says
// whether the database failed, and why.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/RatingWire.h"

namespace rating {

// A store's answer: its value, or why the database failed.
template <class T>
struct Stored {
    T value{};
    std::string error;  // not empty: the database failed, value means nothing
    bool failed() const { return !error.empty(); }
};

struct Game {
    std::string installId;
    std::string name;
    int difficulty = 0;
    long long score = 0;
    std::string date;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string address;
    std::string replayJson;
    std::string tokenDigest;  // the dealt token it used up ("" only in the store's own tests)
    std::string day;          // a daily game's "YYYY-MM-DD"; "" for any other game
};

struct Added {
    enum Outcome { Ranked, TokenUsed, DailyPlayed, Failed } outcome = Failed;
    int rank = 0;      // in the all-time table
    long long id = 0;  // the game's id
    std::string error;
};

// A token the server dealt, as the store keeps it (the token itself only as its digest).
struct DealtToken {
    std::string digest;
    std::string installId;
    std::uint64_t seed = 0;
    std::int64_t dealtAt = 0;  // Unix seconds
    bool daily = false;
    std::string day;     // a daily token's day, "" otherwise
    int difficulty = 0;  // a daily token's difficulty
    bool used = false;
};

// What limits a deal of seeds to an install from an address.
struct DealRoom {
    bool installKnown = false;       // the install was dealt seeds before
    long long newInstallsToday = 0;  // installs first dealt to from the address on the day
    long long unused = 0;            // the install's unused tokens dealt since the time asked (daily ones aside)
    std::int64_t oldestUnused = 0;   // when the oldest of them was dealt
};

// The limits a deal is kept within, checked in the same step that keeps its
// tokens, so that deals at once (copies of the server on one database) cannot
// pass them. 0: no limit.
struct DealCaps {
    long long newInstallsPerAddressPerDay = 0;
    long long unusedPerInstall = 0;  // daily tokens aside
    std::int64_t unusedSince = 0;
};

// What a capped keep did: the room as it found it, and how many of the
// tokens (the first ones) it kept. None kept and no error: a cap was reached.
struct KeptDeal {
    std::string error;
    DealRoom room;
    size_t kept = 0;
};

class RatingStore {
public:
    virtual ~RatingStore() = default;
    // Stores the game and, when it beats the install's best on its
    // difficulty, makes it the best; a daily game also goes into its day's
    // table. Uses up the game's token: a token used before, or a second daily
    // game of the install, day and difficulty, stores nothing. The rank is the
    // install's in the all-time table (1 + installs with a better best).
    virtual Added add(const Game& g) = 0;
    // Best first, one entry per install; ties go to the earlier game.
    virtual Stored<std::vector<TopEntry>> top(int difficulty, int limit) = 0;
    // The install's best on the difficulty and its rank; nothing when it has none.
    virtual Stored<std::optional<Ranked>> standing(const std::string& installId, int difficulty) = 0;
    // The day's table: each install's first daily game of that day and difficulty.
    virtual Stored<std::vector<TopEntry>> dailyTop(const std::string& day, int difficulty, int limit) = 0;
    virtual Stored<std::optional<Ranked>> dailyStanding(const std::string& installId, const std::string& day,
                                                        int difficulty) = 0;
    // A stored game's replay, exactly as it was sent; nothing for no such game.
    virtual Stored<std::optional<std::string>> replay(long long id) = 0;

    virtual Stored<DealRoom> dealRoom(const std::string& installId, const std::string& address, const std::string& day,
                                      std::int64_t unusedSince) = 0;
    // Keeps the dealt tokens, and the install as first dealt to from the
    // address on the day when it is new. A daily token of an install, day and
    // difficulty that has one already is not kept: answers its error.
    std::string keepDealt(const std::string& installId, const std::string& address, const std::string& day,
                          const std::vector<DealtToken>& tokens) {
        return keepDealtWithin(installId, address, day, tokens, DealCaps{}).error;
    }
    // The same within `caps`: a new install past the address's day keeps
    // nothing; of the other tokens, no more than leave the install
    // caps.unusedPerInstall unused ones.
    virtual KeptDeal keepDealtWithin(const std::string& installId, const std::string& address, const std::string& day,
                                     const std::vector<DealtToken>& tokens, const DealCaps& caps) = 0;
    virtual Stored<std::optional<DealtToken>> dealt(const std::string& digest) = 0;
    // The install's daily token of the day and difficulty, if it was dealt one.
    virtual Stored<std::optional<DealtToken>> dealtDaily(const std::string& installId, const std::string& day,
                                                         int difficulty) = 0;
    virtual Stored<bool> dailyPlayed(const std::string& installId, const std::string& day, int difficulty) = 0;

    // How many games are stored (the tests' way of seeing that nothing was); -1 on an error.
    virtual long long gameCount() = 0;
};

// "sqlite:PATH" or "postgresql://..."; empty with an error for anything it cannot open.
std::unique_ptr<RatingStore> openStore(const std::string& address, std::string& error);

}  // namespace rating
