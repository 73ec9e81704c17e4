#pragma once
// The rating on PostgreSQL, for many copies of the server behind a load
// balancer: the same tables and index as SqliteStore, parameterised
// statements only, one connection per copy (reset when it breaks).
#include <mutex>
#include <string>

#include "RatingStore.h"

struct pg_conn;

namespace rating {

class PostgresStore : public RatingStore {
public:
    // A libpq connection string or postgresql:// address.
    explicit PostgresStore(const std::string& conninfo);
    ~PostgresStore() override;
    bool ok() const { return conn_ != nullptr; }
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
    bool connected();
    std::string lastError();
    pg_conn* conn_ = nullptr;
    std::string error_;
    std::mutex mutex_;
};

}  // namespace rating
