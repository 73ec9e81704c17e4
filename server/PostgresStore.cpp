/*
 * Keeps games, best scores, daily games and dealt tokens in PostgreSQL over a single libpq
 * connection. Public calls after construction take the mutex, make sure the connection is up, then
 * run their SQL, so threads sharing the store take turns on it. The two writing calls, add and
 * keepDealtWithin, wrap their steps in a transaction and use advisory locks, because other server
 * processes may work on the same rows. Failures come back as error text in the result, apart from
 * gameCount, which gives -1. A lookup that finds nothing is a success with an empty value.
 */
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

#include "RatingSchema.h"

namespace rating {
namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The pointers refer to the caller's strings, which live until the call returns, and PQexecParams
// waits for the answer. No parameter types are given, so the SQL casts where it needs a number, as
// in $2::integer. The final 0 asks for results as text, which value and number rely on.
Result run(PGconn* c, const char* sql, std::initializer_list<std::string> params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
                  &PQclear);
}

// libpq may return a null result, for example when out of memory; that counts as a failure too.
bool fine(const Result& r) {
    auto s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// PQcmdTuples gives the number of affected rows as text, hence the comparison with a string.
bool changedOne(const Result& r) { return fine(r) && std::string(PQcmdTuples(r.get())) == "1"; }

std::string value(const Result& r, int row, int column) { return PQgetvalue(r.get(), row, column); }
// An SQL NULL arrives as an empty string and so reads as 0.
long long number(const Result& r, int row, int column) { return std::atoll(PQgetvalue(r.get(), row, column)); }

// tokenRow reads these columns by position, so the order here and the indexes there must change
// together.
constexpr const char* kTokenColumns = "digest, install_id, seed, dealt_at, daily, day, difficulty, used";

// Reads row 0 without checking, so callers first make sure there is a row.
DealtToken tokenRow(const Result& r) {
    DealtToken t;
    t.digest = value(r, 0, 0);
    t.installId = value(r, 0, 1);
    // The seed is unsigned 64-bit and kept as decimal text; number() would not hold values above
    // 9223372036854775807.
    t.seed = std::strtoull(PQgetvalue(r.get(), 0, 2), nullptr, 10);
    t.dealtAt = number(r, 0, 3);
    t.daily = number(r, 0, 4) != 0;
    t.day = value(r, 0, 5);
    t.difficulty = static_cast<int>(number(r, 0, 6));
    t.used = number(r, 0, 7) != 0;
    return t;
}

}  // namespace

// Opens the connection and brings the schema up to date. On failure conn_ ends up null, and later
// calls then report an error instead of running SQL.
PostgresStore::PostgresStore(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        error_ = conn_ ? PQerrorMessage(conn_) : "cannot connect";
        PQfinish(conn_);
        conn_ = nullptr;
        return;
    }
    // Several copies may start at once: the schema is made under a lock.
    const std::string schema = ratingSchema(SqlDialect::Postgres);
    bool ok = exec("SET client_min_messages TO warning") && exec("SELECT pg_advisory_lock(240024)");
    // A best table from before game ids gets the column and its ids, once.
    bool older = false;
    if (ok) {
        // Gives 1 only when best exists without a game_id column; on a new database to_regclass is
        // null and the answer is 0. It is asked before the schema runs, so it describes the tables
        // as they were found.
        auto had = run(conn_,
                       "SELECT (to_regclass('best') IS NOT NULL AND NOT EXISTS (SELECT 1 FROM information_schema.columns "
                       "WHERE table_name = 'best' AND column_name = 'game_id' AND table_schema = current_schema()))::integer",
                       {});
        ok = fine(had) && PQntuples(had.get()) == 1;
        if (!ok) error_ = lastError();
        older = ok && number(had, 0, 0) == 1;
    }
    // The order matters: schema first, then ids for old rows, then the unlock. If a step fails,
    // closing the connection ends the session, and PostgreSQL releases the advisory lock with it.
    if (!ok || !exec(schema.c_str()) || (older && !exec(gameIdsOfOldBests().c_str())) ||
        !exec("SELECT pg_advisory_unlock(240024)")) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

// PQfinish accepts a null pointer, so this also holds after a failed start.
PostgresStore::~PostgresStore() { PQfinish(conn_); }

bool PostgresStore::exec(const char* sql) {
    // PQexec accepts several statements in one string, which PQexecParams does not; whole scripts
    // therefore go through here.
    Result r(PQexec(conn_, sql), &PQclear);
    if (fine(r)) return true;
    error_ = PQerrorMessage(conn_);
    return false;
}

// Describes the latest operation on the connection, so it has to be read before another statement,
// such as a ROLLBACK, replaces the message.
std::string PostgresStore::lastError() {
    std::string e = conn_ ? PQerrorMessage(conn_) : "the database is not open";
    while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
    return e.empty() ? "postgresql error" : e;
}

bool PostgresStore::connected() {
    if (!conn_) return false;
    // A connection the database dropped (a restart, a network cut) is made again.
    if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
    // PQstatus sends nothing to the server. A dropped connection shows only after a statement has
    // failed on it, so that call returns an error and the next one reconnects.
    return PQstatus(conn_) == CONNECTION_OK;
}

namespace {
// T cannot be worked out from the argument, so callers name it.
template <class T>
Stored<T> failed(std::string why) {
    Stored<T> s;
    s.error = std::move(why);
    return s;
}
}  // namespace

// Records one finished game in a single transaction: uses up its token, checks the daily rule,
// inserts the game, updates the install's best and the score counts, then works out the rank. Any
// early exit rolls all of it back, so a token is never spent on a game that was not kept.
Added PostgresStore::add(const Game& g) {
    std::lock_guard lock(mutex_);
    Added out;
    if (!connected() || !exec("BEGIN")) {
        out.error = lastError();
        return out;
    }
    const std::string diff = std::to_string(g.difficulty), score = std::to_string(g.score);
    auto fail = [&](Added::Outcome why) {
        out.outcome = why;
        // The message is taken before the ROLLBACK below, which would replace it.
        if (why == Added::Failed) out.error = lastError();
        exec("ROLLBACK");
        return out;
    };
    // Copies of the server may take games of one install at once: one at a time.
    if (!fine(run(conn_, "SELECT pg_advisory_xact_lock(hashtext($1))", {g.installId}))) return fail(Added::Failed);
    if (!g.tokenDigest.empty()) {
        // Testing and setting used in one statement lets only one of two simultaneous requests
        // change the row. The other changes no row and gets TokenUsed, as does a digest that is
        // not in the table.
        auto use = run(conn_, "UPDATE tokens SET used = 1 WHERE digest = $1 AND used = 0", {g.tokenDigest});
        if (!fine(use)) return fail(Added::Failed);
        if (!changedOne(use)) return fail(Added::TokenUsed);
    }
    // The per-install lock taken above keeps this check valid until the daily row is inserted
    // further down. A refusal here also gives the token back through the rollback.
    if (!g.day.empty()) {
        auto played = run(conn_,
                          "SELECT 1 FROM daily_games WHERE day = $1 AND difficulty = $2::integer AND install_id = $3",
                          {g.day, diff, g.installId});
        if (!fine(played)) return fail(Added::Failed);
        if (PQntuples(played.get()) > 0) return fail(Added::DailyPlayed);
    }
    // The old best is read before the upsert below can overwrite it.
    auto old = run(conn_, "SELECT score FROM best WHERE install_id = $1 AND difficulty = $2::integer", {g.installId, diff});
    auto ins = run(conn_,
                   "INSERT INTO games (install_id, name, difficulty, score, created, address, replay) "
                   "VALUES ($1, $2, $3::integer, $4::bigint, $5, $6, $7) RETURNING id",
                   {g.installId, g.name, diff, score, g.date, g.address, g.replayJson});
    if (!fine(old) || !fine(ins) || PQntuples(ins.get()) != 1) return fail(Added::Failed);
    out.id = number(ins, 0, 0);
    const std::string id = std::to_string(out.id);
    const bool known = PQntuples(old.get()) == 1;
    const std::string previous = known ? value(old, 0, 0) : "0";
    std::string bestScore = score;
    // An equal score keeps the earlier best, along with its name, date and game id.
    if (known && std::atoll(previous.c_str()) >= g.score) {
        bestScore = previous;  // not better: the install's best stands
    } else {
        auto best = run(conn_,
                        "INSERT INTO best (install_id, difficulty, name, score, created, game_id) "
                        "VALUES ($1, $2::integer, $3, $4::bigint, $5, $6::bigint) "
                        "ON CONFLICT (install_id, difficulty) DO UPDATE SET name = excluded.name, "
                        "score = excluded.score, created = excluded.created, game_id = excluded.game_id",
                        {g.installId, diff, g.name, score, g.date, id});
        if (!fine(best)) return fail(Added::Failed);
        // score_counts holds, for each difficulty and score, how many installs have it as their
        // best. When a best goes from 500 to 800, the count at 500 drops by one and the count at
        // 800 rises by one, or starts at 1.
        if (known &&
            !fine(run(conn_, "UPDATE score_counts SET n = n - 1 WHERE difficulty = $1::integer AND score = $2::bigint",
                      {diff, previous})))
            return fail(Added::Failed);
        if (!fine(run(conn_,
                      "INSERT INTO score_counts (difficulty, score, n) VALUES ($1::integer, $2::bigint, 1) "
                      "ON CONFLICT (difficulty, score) DO UPDATE SET n = score_counts.n + 1",
                      {diff, score})))
            return fail(Added::Failed);
    }
    if (!g.day.empty() &&
        !fine(run(conn_,
                  "INSERT INTO daily_games (day, difficulty, install_id, game_id, name, score, created) "
                  "VALUES ($1, $2::integer, $3, $4::bigint, $5, $6::bigint, $7)",
                  {g.day, diff, g.installId, id, g.name, score, g.date})))
        return fail(Added::Failed);
    // The rank is one more than the number of installs with a better best. With two at 900 and
    // three at 800, a best of 800 ranks 3, shared by all three. It uses bestScore, so a weaker
    // game returns the place of the install's standing best.
    auto rank = run(conn_,
                    "SELECT 1 + COALESCE(SUM(n), 0) FROM score_counts WHERE difficulty = $1::integer AND score > $2::bigint",
                    {diff, bestScore});
    if (!fine(rank) || PQntuples(rank.get()) != 1 || !exec("COMMIT")) return fail(Added::Failed);
    // The result is held in client memory, so it can still be read after the COMMIT.
    out.rank = static_cast<int>(number(rank, 0, 0));
    out.outcome = Added::Ranked;
    return out;
}

namespace {

// Rows of name, score, created, rank, game id.
Stored<std::vector<TopEntry>> entries(const Result& r, const std::string& error) {
    // Callers pass lastError() on success as well; the text is used only here.
    if (!fine(r)) return failed<std::vector<TopEntry>>(error);
    Stored<std::vector<TopEntry>> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        TopEntry e;
        e.name = value(r, i, 0);
        e.score = number(r, i, 1);
        e.date = value(r, i, 2);
        e.rank = static_cast<int>(number(r, i, 3));
        e.id = number(r, i, 4);
        out.value.push_back(std::move(e));
    }
    return out;
}

Stored<std::optional<Ranked>> rankedRow(const Result& r, const std::string& error) {
    if (!fine(r)) return failed<std::optional<Ranked>>(error);
    Stored<std::optional<Ranked>> out;
    // No row leaves the optional empty with no error, which tells "not ranked yet" apart from a
    // failed query.
    if (PQntuples(r.get()) == 1) out.value = Ranked{number(r, 0, 0), static_cast<int>(number(r, 0, 1))};
    return out;
}

}  // namespace

Stored<std::vector<TopEntry>> PostgresStore::top(int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::vector<TopEntry>>(lastError());
    // Equal scores share a rank and are listed oldest first: 900, 800, 800, 700 get ranks 1, 2, 2,
    // 4.
    auto r = run(conn_,
                 // Every better score is inside the first rows, so rank() over them is
                 // the rank among all: an index range of `limit` rows, never a count.
                 "SELECT name, score, created, rank() OVER (ORDER BY score DESC), game_id FROM ("
                 "SELECT name, score, created, game_id FROM best WHERE difficulty = $1::integer "
                 "ORDER BY score DESC, created LIMIT $2::integer) t ORDER BY score DESC, created",
                 {std::to_string(difficulty), std::to_string(limit)});
    return entries(r, lastError());
}

Stored<std::optional<Ranked>> PostgresStore::standing(const std::string& installId, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::optional<Ranked>>(lastError());
    // The same rank formula as in add. SUM over no rows is NULL, so COALESCE turns it into 0 and
    // the best score gets rank 1.
    auto r = run(conn_,
                 "SELECT b.score, 1 + COALESCE((SELECT SUM(n) FROM score_counts c "
                 "WHERE c.difficulty = b.difficulty AND c.score > b.score), 0) "
                 "FROM best b WHERE b.install_id = $1 AND b.difficulty = $2::integer",
                 {installId, std::to_string(difficulty)});
    return rankedRow(r, lastError());
}

Stored<std::vector<TopEntry>> PostgresStore::dailyTop(const std::string& day, int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::vector<TopEntry>>(lastError());
    auto r = run(conn_,
                 "SELECT name, score, created, rank() OVER (ORDER BY score DESC), game_id FROM ("
                 "SELECT name, score, created, game_id FROM daily_games WHERE day = $1 AND difficulty = $2::integer "
                 "ORDER BY score DESC, created LIMIT $3::integer) t ORDER BY score DESC, created",
                 {day, std::to_string(difficulty), std::to_string(limit)});
    return entries(r, lastError());
}

Stored<std::optional<Ranked>> PostgresStore::dailyStanding(const std::string& installId, const std::string& day,
                                                           int difficulty) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::optional<Ranked>>(lastError());
    // Counts the day's rows directly, since score_counts covers bests and not single days. COUNT
    // gives 0 when nobody is better, so no COALESCE is needed.
    auto r = run(conn_,
                 "SELECT d.score, 1 + (SELECT COUNT(*) FROM daily_games c WHERE c.day = d.day "
                 "AND c.difficulty = d.difficulty AND c.score > d.score) "
                 "FROM daily_games d WHERE d.install_id = $1 AND d.day = $2 AND d.difficulty = $3::integer",
                 {installId, day, std::to_string(difficulty)});
    return rankedRow(r, lastError());
}

Stored<std::optional<std::string>> PostgresStore::replay(long long id) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::optional<std::string>>(lastError());
    auto r = run(conn_, "SELECT replay FROM games WHERE id = $1::bigint", {std::to_string(id)});
    if (!fine(r)) return failed<std::optional<std::string>>(lastError());
    Stored<std::optional<std::string>> out;
    // An unknown id leaves the optional empty.
    if (PQntuples(r.get()) == 1) out.value = value(r, 0, 0);
    return out;
}

Stored<DealRoom> PostgresStore::dealRoom(const std::string& installId, const std::string& address,
                                         const std::string& day, std::int64_t unusedSince) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<DealRoom>(lastError());
    return readRoom(installId, address, day, unusedSince);
}

// Takes no lock and does not check the connection, because dealRoom and keepDealtWithin call it
// with both already done.
Stored<DealRoom> PostgresStore::readRoom(const std::string& installId, const std::string& address,
                                         const std::string& day, std::int64_t unusedSince) {
    // Aggregates without GROUP BY give one row even when no token matches, with count 0 and oldest
    // 0. Daily tokens, used ones and those dealt before unusedSince are not counted.
    auto r = run(conn_,
                 "SELECT EXISTS (SELECT 1 FROM installs WHERE install_id = $1)::integer, "
                 "(SELECT COUNT(*) FROM installs WHERE address = $2 AND day = $3), "
                 "COUNT(*), COALESCE(MIN(dealt_at), 0) FROM tokens "
                 "WHERE install_id = $1 AND used = 0 AND daily = 0 AND dealt_at >= $4::bigint",
                 {installId, address, day, std::to_string(unusedSince)});
    if (!fine(r) || PQntuples(r.get()) != 1) return failed<DealRoom>(lastError());
    Stored<DealRoom> out;
    out.value.installKnown = number(r, 0, 0) != 0;
    out.value.newInstallsToday = number(r, 0, 1);
    out.value.unused = number(r, 0, 2);
    out.value.oldestUnused = number(r, 0, 3);
    return out;
}

// Stores as many of the offered tokens as the caps allow, in one transaction. An empty error with
// kept at 0 means that the caps, or an empty offer, left nothing to store.
KeptDeal PostgresStore::keepDealtWithin(const std::string& installId, const std::string& address,
                                        const std::string& day, const std::vector<DealtToken>& tokens,
                                        const DealCaps& caps) {
    std::lock_guard lock(mutex_);
    KeptDeal out;
    if (!connected() || !exec("BEGIN")) {
        out.error = lastError();
        return out;
    }
    auto fail = [&] {
        out.error = lastError();
        out.kept = 0;
        exec("ROLLBACK");
        return out;
    };
    // Ends without asking libpq for a message: either the caps stopped the deal, or readRoom has
    // already given its error.
    auto stop = [&] {
        exec("ROLLBACK");
        return out;
    };
    // Deals from the same address, then to the same install, one at a time
    // across every copy of the server (always in that order: no deadlock),
    // until this transaction ends; the room is read inside them.
    if (!fine(run(conn_, "SELECT pg_advisory_xact_lock(7301, hashtext($1))", {address})) ||
        !fine(run(conn_, "SELECT pg_advisory_xact_lock(7302, hashtext($1))", {installId})))
        return fail();
    // The first lock key, 7301 or 7302, keeps addresses and installs apart. Two texts with the
    // same hash merely wait for each other.
    auto room = readRoom(installId, address, day, caps.unusedSince);
    if (room.failed()) {
        out.error = room.error;
        return stop();
    }
    out.room = room.value;
    // A cap of 0 turns the check off. An install already known gets through even when its address
    // has reached the day's cap.
    if (caps.newInstallsPerAddressPerDay > 0 && !room.value.installKnown &&
        room.value.newInstallsToday >= caps.newInstallsPerAddressPerDay)
        return stop();
    long long unused = room.value.unused;
    std::vector<const DealtToken*> keep;
    for (const auto& t : tokens) {
        // Skips rather than stops, because a daily token later in the list is still kept. With a
        // cap of 5 and 4 unused, an offer of plain, plain, daily keeps the first and the last.
        if (!t.daily && caps.unusedPerInstall > 0 && unused >= caps.unusedPerInstall) continue;
        if (!t.daily) ++unused;
        keep.push_back(&t);
    }
    // Leaves before the insert below, so an install that gets no token is not recorded as new.
    if (keep.empty()) return stop();
    // A known install keeps its first address and day, so it counts against the new-install cap
    // only on the day it first appeared.
    if (!fine(run(conn_, "INSERT INTO installs (install_id, address, day) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                  {installId, address, day})))
        return fail();
    for (const DealtToken* k : keep) {
        const DealtToken& t = *k;
        // The row takes the install from the parameter, not from the token's own installId field.
        if (!fine(run(conn_,
                      "INSERT INTO tokens (digest, install_id, seed, dealt_at, daily, day, difficulty, used) "
                      "VALUES ($1, $2, $3, $4::bigint, $5::integer, $6, $7::integer, 0)",
                      {t.digest, installId, std::to_string(t.seed), std::to_string(t.dealtAt), t.daily ? "1" : "0",
                       t.day, std::to_string(t.difficulty)})))
            return fail();
    }
    if (!exec("COMMIT")) return fail();
    // Set only once the COMMIT has succeeded. out.room still shows the room as it was before these
    // tokens.
    out.kept = keep.size();
    return out;
}

Stored<std::optional<DealtToken>> PostgresStore::dealt(const std::string& digest) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::optional<DealtToken>>(lastError());
    // The joined string is a temporary that lives until run returns, so its c_str() stays valid
    // for the query. Used tokens are returned too, with used set.
    auto r = run(conn_, (std::string("SELECT ") + kTokenColumns + " FROM tokens WHERE digest = $1").c_str(), {digest});
    if (!fine(r)) return failed<std::optional<DealtToken>>(lastError());
    Stored<std::optional<DealtToken>> out;
    if (PQntuples(r.get()) == 1) out.value = tokenRow(r);
    return out;
}

Stored<std::optional<DealtToken>> PostgresStore::dealtDaily(const std::string& installId, const std::string& day,
                                                            int difficulty) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<std::optional<DealtToken>>(lastError());
    auto r = run(conn_,
                 (std::string("SELECT ") + kTokenColumns +
                  " FROM tokens WHERE install_id = $1 AND day = $2 AND difficulty = $3::integer AND daily = 1")
                     .c_str(),
                 {installId, day, std::to_string(difficulty)});
    if (!fine(r)) return failed<std::optional<DealtToken>>(lastError());
    Stored<std::optional<DealtToken>> out;
    // Gives a value only for exactly one matching row, whether or not that token has been used.
    if (PQntuples(r.get()) == 1) out.value = tokenRow(r);
    return out;
}

Stored<bool> PostgresStore::dailyPlayed(const std::string& installId, const std::string& day, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!connected()) return failed<bool>(lastError());
    // The same test as in add, but outside its transaction, so a no here can be out of date by the
    // time the game arrives; add asks again under its lock.
    auto r = run(conn_, "SELECT 1 FROM daily_games WHERE day = $1 AND difficulty = $2::integer AND install_id = $3",
                 {day, std::to_string(difficulty), installId});
    if (!fine(r)) return failed<bool>(lastError());
    Stored<bool> out;
    out.value = PQntuples(r.get()) > 0;
    return out;
}

long long PostgresStore::gameCount() {
    std::lock_guard lock(mutex_);
    if (!connected()) return -1;
    auto r = run(conn_, "SELECT COUNT(*) FROM games", {});
    // -1 marks a failure, so it cannot be mistaken for an empty table's 0.
    return fine(r) && PQntuples(r.get()) == 1 ? number(r, 0, 0) : -1;
}

}  // namespace rating
