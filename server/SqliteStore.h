/*
 * Declares the rating store that keeps its data in a single SQLite file. Construct it, check ok(),
 * and read error() if that is false; the calls then share one connection behind one mutex.
 */
#pragma once
// The rating on SQLite: one file, write-ahead logging, parameterised
// statements only.
#include <mutex>
#include <string>

#include "RatingStore.h"

// Declared here so that users of this header need not include sqlite3.h.
struct sqlite3;

namespace rating {

// The mutex member makes the class uncopyable, so the connection has one owner to close it.
class SqliteStore : public RatingStore {
public:
    // Opens (and if need be makes) the database file; ok() says whether it worked.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    bool ok() const { return db_ != nullptr; }
    // Meant for the time after construction, before requests run: it returns a reference without
    // taking the lock. Later failures come back in each call's own result.
    const std::string& error() const { return error_; }

    Added add(const Game& g) override;
    Stored<std::vector<TopEntry>> top(int difficulty, int limit) override;
    Stored<std::optional<Ranked>> standing(const std::string& installId, int difficulty) override;
    Stored<std::vector<TopEntry>> dailyTop(const std::string& day, int difficulty, int limit) override;
    Stored<std::optional<Ranked>> dailyStanding(const std::string& installId, const std::string& day,
                                                int difficulty) override;
    Stored<std::optional<std::string>> replay(long long id) override;
    Stored<DealRoom> dealRoom(const std::string& installId, const std::string& address, const std::string& day,
                              std::int64_t unusedSince) override;
    KeptDeal keepDealtWithin(const std::string& installId, const std::string& address, const std::string& day,
                             const std::vector<DealtToken>& tokens, const DealCaps& caps) override;
    Stored<std::optional<DealtToken>> dealt(const std::string& digest) override;
    Stored<std::optional<DealtToken>> dealtDaily(const std::string& installId, const std::string& day,
                                                 int difficulty) override;
    Stored<bool> dailyPlayed(const std::string& installId, const std::string& day, int difficulty) override;
    long long gameCount() override;

private:
    // With the lock held.
    Stored<DealRoom> readRoom(const std::string& installId, const std::string& address, const std::string& day,
                              std::int64_t unusedSince);
    bool exec(const char* sql);
    std::string lastError();
    sqlite3* db_ = nullptr;
    std::string error_;
    // Held for a whole method, because the transaction, sqlite3_changes, the last row id and the
    // error message belong to the connection, and another thread's statement in between would
    // alter them.
    std::mutex mutex_;  // one connection, used by one request at a time
};

}  // namespace rating
