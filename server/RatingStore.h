#pragma once
// Where the rating keeps its games: every accepted game, and each install's
// best per difficulty, ranked. The server holds no other state, so several
// copies can share one database. SqliteStore is the default.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/RatingWire.h"

namespace rating {

struct Game {
    std::string installId;
    std::string name;
    int difficulty = 0;
    long long score = 0;
    std::string date;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string address;
    std::string replayJson;
};

class RatingStore {
public:
    virtual ~RatingStore() = default;
    // Stores the game and, when it beats the install's best on its
    // difficulty, makes it the best. Answers the install's rank there
    // (1 + installs with a better best), or 0 when the store failed.
    virtual int add(const Game& g) = 0;
    // Best first, one entry per install; ties go to the earlier game.
    virtual std::vector<TopEntry> top(int difficulty, int limit) = 0;
    // The install's best on the difficulty and its rank; nothing when it has
    // none there (or the store failed).
    virtual std::optional<Ranked> standing(const std::string& installId, int difficulty) = 0;
    // How many games are stored (the tests' way of seeing that nothing was).
    virtual long long gameCount() = 0;
};

// "sqlite:PATH" or "postgresql://..."; empty with an error for anything it cannot open.
std::unique_ptr<RatingStore> openStore(const std::string& address, std::string& error);

}  // namespace rating
