#pragma once
// The rating's tables, written once for both databases: SQLite and
// PostgreSQL differ only in how a game's id is made.
#include <string>

namespace rating {

enum class SqlDialect { Sqlite, Postgres };

// Every statement that makes the tables and indexes, and the upgrades of a
// database an older server made, in order; each may run again on a database
// that has them.
std::string ratingSchema(SqlDialect dialect);

}  // namespace rating
