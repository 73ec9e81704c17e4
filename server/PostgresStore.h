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

    int add(const Game& g) override;
    std::vector<TopEntry> top(int difficulty, int limit) override;
    std::optional<Ranked> standing(const std::string& installId, int difficulty) override;
    long long gameCount() override;

private:
    bool exec(const char* sql);
    bool connected();
    pg_conn* conn_ = nullptr;
    std::string error_;
    std::mutex mutex_;
};

}  // namespace rating
