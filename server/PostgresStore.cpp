/*
 * Keeps rated games in PostgreSQL over one libpq connection, which the public calls share under a
 * mutex. Adding a game is one transaction: it logs the game, raises the install's best when
 * beaten, moves that install between rows of score_counts and reads the rank from there as a sum
 * over better scores. The reading calls answer from these tables and report a failed query as an
 * empty or negative result.
 */
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <memory>

namespace rating {
namespace {

// Run by each constructor, so it must be repeatable: tables are made if missing, and the last
// statement fills score_counts from best while it has no rows. PQexec runs the whole text as one
// implicit transaction, so a failure halfway leaves nothing behind.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS games (
  id BIGSERIAL PRIMARY KEY,
  install_id TEXT NOT NULL,
  name TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  score BIGINT NOT NULL,
  created TEXT NOT NULL,
  address TEXT NOT NULL,
  replay TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS best (
  install_id TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  name TEXT NOT NULL,
  score BIGINT NOT NULL,
  created TEXT NOT NULL,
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
)";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Parameters travel as text with no types given, which is why the SQL casts numbers, as in
// $2::integer. The pointers borrow from params, which outlives this blocking call. Results come
// back as text too.
Result run(PGconn* c, const char* sql, std::initializer_list<std::string> params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
                  &PQclear);
}

// A null result counts as failure. A SELECT with no rows is still fine, so callers check PQntuples
// themselves.
bool fine(const Result& r) {
    auto s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        error_ = conn_ ? PQerrorMessage(conn_) : "cannot connect";
        PQfinish(conn_);
        conn_ = nullptr;
        return;
    }
    // Several copies may start at once: the schema is made under a lock.
    if (!exec("SET client_min_messages TO warning") || !exec("SELECT pg_advisory_lock(240024)") || !exec(kSchema) || !exec("SELECT pg_advisory_unlock(240024)")) {
        // exec has already copied the message. Closing the session also frees the advisory lock if
        // a step failed while it was held.
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

PostgresStore::~PostgresStore() { PQfinish(conn_); }

bool PostgresStore::exec(const char* sql) {
    Result r(PQexec(conn_, sql), &PQclear);
    if (fine(r)) return true;
    error_ = PQerrorMessage(conn_);
    return false;
}

// The caller holds mutex_. PQstatus learns of a break when a command fails on it, so the call that
// meets the break fails and the next one resets the connection.
bool PostgresStore::connected() {
    if (!conn_) return false;
    if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
    return PQstatus(conn_) == CONNECTION_OK;
}

int PostgresStore::add(const Game& g) {
    std::lock_guard lock(mutex_);
    if (!connected() || !exec("BEGIN")) return 0;
    const std::string diff = std::to_string(g.difficulty), score = std::to_string(g.score);
    // A failed statement leaves the transaction aborted until ROLLBACK. The message is copied
    // first because the next command replaces it.
    auto fail = [&] {
        error_ = PQerrorMessage(conn_);
        exec("ROLLBACK");
        return 0;
    };
    // Copies of the server may take games of one install at once: one at a time.
    if (!fine(run(conn_, "SELECT pg_advisory_xact_lock(hashtext($1))", {g.installId}))) return fail();
    // Read under the install's lock, so the score taken off score_counts below is the one still in
    // best.
    auto old = run(conn_, "SELECT score FROM best WHERE install_id = $1 AND difficulty = $2::integer", {g.installId, diff});
    auto ins = run(conn_,
                   "INSERT INTO games (install_id, name, difficulty, score, created, address, replay) "
                   "VALUES ($1, $2, $3::integer, $4::bigint, $5, $6, $7)",
                   {g.installId, g.name, diff, score, g.date, g.address, g.replayJson});
    if (!fine(old) || !fine(ins)) return fail();
    const bool known = PQntuples(old.get()) == 1;
    const std::string previous = known ? PQgetvalue(old.get(), 0, 0) : "0";
    std::string bestScore = score;
    // A tie keeps the older row with its name and date. With a best of 700, a game of 500 is
    // logged in games but ranked by 700.
    if (known && std::atoll(previous.c_str()) >= g.score) {
        bestScore = previous;  // not better: the install's best stands
    } else {
        auto best = run(conn_,
                        "INSERT INTO best (install_id, difficulty, name, score, created) "
                        "VALUES ($1, $2::integer, $3, $4::bigint, $5) "
                        "ON CONFLICT (install_id, difficulty) DO UPDATE SET name = excluded.name, "
                        "score = excluded.score, created = excluded.created",
                        {g.installId, diff, g.name, score, g.date});
        if (!fine(best)) return fail();
        // Going from 500 to 700 takes one from the row for 500 and adds one to the row for 700. A
        // row left at 0 adds nothing to a sum.
        if (known &&
            !fine(run(conn_, "UPDATE score_counts SET n = n - 1 WHERE difficulty = $1::integer AND score = $2::bigint",
                      {diff, previous})))
            return fail();
        if (!fine(run(conn_,
                      "INSERT INTO score_counts (difficulty, score, n) VALUES ($1::integer, $2::bigint, 1) "
                      "ON CONFLICT (difficulty, score) DO UPDATE SET n = score_counts.n + 1",
                      {diff, score})))
            return fail();
    }
    // With two installs at 900 and three at 700, a best of 700 ranks 1 + 2 = 3. No better score
    // makes SUM null, hence COALESCE and rank 1.
    auto rank = run(conn_,
                    "SELECT 1 + COALESCE(SUM(n), 0) FROM score_counts WHERE difficulty = $1::integer AND score > $2::bigint",
                    {diff, bestScore});
    if (!fine(rank) || PQntuples(rank.get()) != 1 || !exec("COMMIT")) return fail();
    return std::atoi(PQgetvalue(rank.get(), 0, 0));
}

std::vector<TopEntry> PostgresStore::top(int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<TopEntry> out;
    if (!connected()) return out;
    auto r = run(conn_,
                 // Every better score is inside the first rows, so rank() over them is
                 // the rank among all: an index range of `limit` rows, never a count.
                 "SELECT name, score, created, rank() OVER (ORDER BY score DESC) FROM ("
                 "SELECT name, score, created FROM best WHERE difficulty = $1::integer "
                 "ORDER BY score DESC, created LIMIT $2::integer) t ORDER BY score DESC, created",
                 {std::to_string(difficulty), std::to_string(limit)});
    if (!fine(r)) return out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        TopEntry e;
        e.name = PQgetvalue(r.get(), i, 0);
        e.score = std::atoll(PQgetvalue(r.get(), i, 1));
        e.date = PQgetvalue(r.get(), i, 2);
        // Ties share a rank and leave a gap: 900, 700, 700, 500 rank 1, 2, 2, 4.
        e.rank = std::atoi(PQgetvalue(r.get(), i, 3));
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<Ranked> PostgresStore::standing(const std::string& installId, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!connected()) return std::nullopt;
    auto r = run(conn_,
                 "SELECT b.score, 1 + COALESCE((SELECT SUM(n) FROM score_counts c "
                 "WHERE c.difficulty = b.difficulty AND c.score > b.score), 0) "
                 "FROM best b WHERE b.install_id = $1 AND b.difficulty = $2::integer",
                 {installId, std::to_string(difficulty)});
    if (!fine(r) || PQntuples(r.get()) != 1) return std::nullopt;
    return Ranked{std::atoll(PQgetvalue(r.get(), 0, 0)), std::atoi(PQgetvalue(r.get(), 0, 1))};
}

long long PostgresStore::gameCount() {
    std::lock_guard lock(mutex_);
    if (!connected()) return -1;
    auto r = run(conn_, "SELECT COUNT(*) FROM games", {});
    return fine(r) && PQntuples(r.get()) == 1 ? std::atoll(PQgetvalue(r.get(), 0, 0)) : -1;
}

}  // namespace rating
