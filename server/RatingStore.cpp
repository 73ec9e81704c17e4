/*
 * Picks the database backend from the prefix of an address and hands back an opened store, or null
 * with the reason in error.
 */
#include "RatingStore.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace rating {

std::unique_ptr<RatingStore> openStore(const std::string& address, std::string& error) {
    const std::string sqlite = "sqlite:";
    // A bare "sqlite:" is 7 characters, no longer than the prefix, so it falls through to the
    // unknown database error.
    if (address.rfind(sqlite, 0) == 0 && address.size() > sqlite.size()) {
        auto s = std::make_unique<SqliteStore>(address.substr(sqlite.size()));
        if (!s->ok()) {
            error = "cannot open " + address + ": " + s->error();
            return nullptr;
        }
        return s;
    }
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        auto s = std::make_unique<PostgresStore>(address);
        if (!s->ok()) {
            // The address stays out of this message because such a URL can carry a password.
            error = "cannot open the PostgreSQL database: " + s->error();
            return nullptr;
        }
        return s;
    }
    error = "unknown database " + address + " (sqlite:PATH or postgresql://...)";
    return nullptr;
}

}  // namespace rating
