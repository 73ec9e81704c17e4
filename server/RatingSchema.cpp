/*
 * Builds the SQL text that creates the rating's tables and indexes, and a second text that gives
 * older best rows their game ids. Nothing is executed here: callers get strings and run them. One
 * template serves both dialects, with the id column's type put in by ratingSchema(). The order of
 * the statements matters, since the indexes and the filling of score_counts name tables created
 * above them.
 */
#include "RatingSchema.h"

namespace rating {
namespace {

// {ID} is the game id's column type.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS games (
  id {ID},
  install_id TEXT NOT NULL,
  name TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  score BIGINT NOT NULL,
  created TEXT NOT NULL,
  address TEXT NOT NULL,
  replay TEXT NOT NULL
);
-- Each install's best per difficulty is kept apart, so the top list and a
-- rank are an index range, not a scan of every game.
CREATE TABLE IF NOT EXISTS best (
  install_id TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  created TEXT NOT NULL,
  game_id BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (install_id, difficulty)
);
CREATE INDEX IF NOT EXISTS best_rank ON best (difficulty, score DESC, created);
-- How many installs have each best score: a rank is a sum over a few
-- thousand scores, not a count over every install.
CREATE TABLE IF NOT EXISTS score_counts (
  difficulty INTEGER NOT NULL,
  score BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (difficulty, score)
);
INSERT INTO score_counts (difficulty, score, n)
  SELECT difficulty, score, COUNT(*) FROM best
  WHERE NOT EXISTS (SELECT 1 FROM score_counts) GROUP BY difficulty, score;
-- Each install's first daily game of a day and difficulty: the day's table.
CREATE TABLE IF NOT EXISTS daily_games (
  day TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  install_id TEXT NOT NULL,
  game_id BIGINT NOT NULL,
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  created TEXT NOT NULL,
  PRIMARY KEY (day, difficulty, install_id)
);
CREATE INDEX IF NOT EXISTS daily_rank ON daily_games (day, difficulty, score DESC, created);
-- Every token dealt, by its digest (never the token), until it is used.
CREATE TABLE IF NOT EXISTS tokens (
  digest TEXT PRIMARY KEY,
  install_id TEXT NOT NULL,
  seed TEXT NOT NULL,
  dealt_at BIGINT NOT NULL,
  daily INTEGER NOT NULL,
  day TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tokens_unused ON tokens (install_id, used, daily, dealt_at);
CREATE UNIQUE INDEX IF NOT EXISTS tokens_daily ON tokens (install_id, day, difficulty) WHERE daily = 1;
-- Where and when each install was first dealt seeds: new installs per address and day are limited.
CREATE TABLE IF NOT EXISTS installs (
  install_id TEXT PRIMARY KEY,
  address TEXT NOT NULL,
  day TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS installs_new ON installs (address, day);
)";

// One pass over games, not a search of games for each best.
constexpr const char* kGameIdsOfOldBests = R"(
UPDATE best SET game_id = g.id FROM (
  SELECT install_id, difficulty, score, MIN(id) AS id FROM games GROUP BY install_id, difficulty, score) g
WHERE best.game_id = 0 AND g.install_id = best.install_id AND g.difficulty = best.difficulty
  AND g.score = best.score;
)";

}  // namespace

// score_counts is filled from best only while it is empty, so running the text again does not
// count twice: best scores 500, 500 and 300 on one difficulty give n = 2 for 500 and n = 1 for
// 300, and the next run inserts nothing.
std::string ratingSchema(SqlDialect dialect) {
    std::string sql = kSchema;
    const std::string id = dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
    // Replaces the first {ID} only, four characters, so the template must hold exactly one.
    sql.replace(sql.find("{ID}"), 4, id);
    // SQLite has no ADD COLUMN IF NOT EXISTS: SqliteStore adds the column itself before this runs.
    if (dialect == SqlDialect::Postgres) sql += "ALTER TABLE best ADD COLUMN IF NOT EXISTS game_id BIGINT NOT NULL DEFAULT 0;\n";
    return sql;
}

// Only rows with game_id 0 change, and MIN(id) picks one game where several share the score: games
// 7 and 12 both at 900 give 7. A best row with no matching game keeps 0.
std::string gameIdsOfOldBests() { return kGameIdsOfOldBests; }

}  // namespace rating
