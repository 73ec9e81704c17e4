#pragma once
// The rating's tables, written once for both databases: SQLite and
// PostgreSQL differ only in how a game's id is made.
#include <string>

namespace rating {

enum class SqlDialect { Sqlite, Postgres };

// Every statement that makes the tables and indexes (and, on PostgreSQL, adds
// the game id column to an older best table), in order; each may run again on
// a database that has them.
std::string ratingSchema(SqlDialect dialect);
// A database from before game ids in the top list: its best rows get the ids
// of their games. Run once, when the column was added (both dialects).
std::string gameIdsOfOldBests();

}  // namespace rating
