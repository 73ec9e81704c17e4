#pragma once
// The rating on SQLite: one file, write-ahead logging, parameterised
// statements only.
#include <mutex>
#include <string>

#include "RatingStore.h"

struct sqlite3;

namespace rating {

class SqliteStore : public RatingStore {
public:
    // Opens (and if need be makes) the database file; ok() says whether it worked.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    int add(const Game& g) override;
    std::vector<TopEntry> top(int difficulty, int limit) override;
    std::optional<Ranked> standing(const std::string& installId, int difficulty) override;
    long long gameCount() override;

private:
    bool exec(const char* sql);
    sqlite3* db_ = nullptr;
    std::string error_;
    std::mutex mutex_;  // one connection, used by one request at a time
};

}  // namespace rating
