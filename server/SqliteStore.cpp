/*
 * Stores games in one SQLite file and ranks installs by their best score per difficulty. add
 * writes the game, then moves the install's row in best and the matching tallies in score_counts
 * inside one transaction, so the tables agree after a commit or a rollback. top reads best, while
 * standing and add work out a rank from the tallies. The rating calls share one connection and
 * hold mutex_ while they use it; after a failed open db_ is null and they return their failure
 * value.
 */
#include "SqliteStore.h"

#include <sqlite3.h>

namespace rating {
namespace {

// Each install's best per difficulty is kept apart, so the top list and a
// rank are an index range, not a scan of every game.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  install_id TEXT NOT NULL,
  name TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  score INTEGER NOT NULL,
  created TEXT NOT NULL,
  address TEXT NOT NULL,
  replay TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS best (
  install_id TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  created TEXT NOT NULL,
  PRIMARY KEY (install_id, difficulty)
);
CREATE INDEX IF NOT EXISTS best_rank ON best (difficulty, score DESC, created);
-- How many installs have each best score: a rank is a sum over a few
-- thousand scores, not a count over every install.
CREATE TABLE IF NOT EXISTS score_counts (
  difficulty INTEGER NOT NULL,
  score INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (difficulty, score)
);
INSERT INTO score_counts (difficulty, score, n)
  SELECT difficulty, score, COUNT(*) FROM best
  WHERE NOT EXISTS (SELECT 1 FROM score_counts) GROUP BY difficulty, score;
)";

// A prepared statement that finalises itself.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves s null, so callers test the statement before binding. Finalising
    // null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may go away before step(). Bind positions
    // count from 1, column positions from 0.
    void text(int i, const std::string& v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void integer(int i, long long v) { sqlite3_bind_int64(s, i, v); }
    int step() { return sqlite3_step(s); }
    // An SQL NULL reads as an empty string. The byte count is taken after the text call, because
    // that call may convert the value.
    std::string column(int i) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
    }
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. It holds the message, which is
        // copied before the handle is closed.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Another process may hold the write lock on the same file; wait up to two seconds for it
    // before reporting busy.
    sqlite3_busy_timeout(db_, 2000);
    // Runs on every open: the schema creates only what is absent, and fills score_counts from best
    // only while that table is empty. The first failure stops the chain and leaves its message in
    // error_.
    if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=NORMAL;") || !exec(kSchema)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

// Takes no lock itself, so add can call it while holding mutex_, which is not recursive. The
// message belongs to SQLite and must go back through sqlite3_free.
bool SqliteStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
}

int SqliteStore::add(const Game& g) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock before the old best is read, so no other process can change
    // that best between the read and the update.
    if (!db_ || !exec("BEGIN IMMEDIATE;")) return 0;
    bool done = false;
    long long bestScore = g.score;
    {
        Statement old(db_, "SELECT score FROM best WHERE install_id = ?1 AND difficulty = ?2");
        Statement ins(db_,
                      "INSERT INTO games (install_id, name, difficulty, score, created, address, replay) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        Statement best(db_,
                       "INSERT INTO best (install_id, difficulty, name, score, created) VALUES (?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT (install_id, difficulty) DO UPDATE SET name = excluded.name, "
                       "score = excluded.score, created = excluded.created");
        // A tally may drop to 0 and its row stays; it then adds nothing to a rank's sum.
        Statement less(db_, "UPDATE score_counts SET n = n - 1 WHERE difficulty = ?1 AND score = ?2");
        Statement more(db_,
                       "INSERT INTO score_counts (difficulty, score, n) VALUES (?1, ?2, 1) "
                       "ON CONFLICT (difficulty, score) DO UPDATE SET n = n + 1");
        if (old && ins && best && less && more) {
            old.text(1, g.installId);
            old.integer(2, g.difficulty);
            int had = old.step();
            bool known = had == SQLITE_ROW;
            long long previous = known ? sqlite3_column_int64(old.s, 0) : 0;
            ins.text(1, g.installId);
            ins.text(2, g.name);
            ins.integer(3, g.difficulty);
            ins.integer(4, g.score);
            ins.text(5, g.date);
            ins.text(6, g.address);
            ins.text(7, g.replayJson);
            // Only a row or a clean end counts as an answer. A read error must not pass for an
            // install without a best, or its old score would never leave the tallies.
            done = (had == SQLITE_ROW || had == SQLITE_DONE) && ins.step() == SQLITE_DONE;
            // An equal score keeps the earlier game's name and date, which is what lets ties go to
            // the earlier game.
            if (done && known && previous >= g.score) {
                bestScore = previous;  // not better: the install's best stands
            } else if (done) {
                best.text(1, g.installId);
                best.integer(2, g.difficulty);
                best.text(3, g.name);
                best.integer(4, g.score);
                best.text(5, g.date);
                less.integer(1, g.difficulty);
                less.integer(2, previous);
                more.integer(1, g.difficulty);
                more.integer(2, g.score);
                // With a best of 500 and a new score of 700, the tally at 500 loses one and the
                // tally at 700 gains one. An install's first game has no old tally to lower, so
                // that step is skipped.
                done = best.step() == SQLITE_DONE && (!known || less.step() == SQLITE_DONE) && more.step() == SQLITE_DONE;
            }
        }
    }
    int rank = 0;
    if (done) {
        // Only strictly better scores count, so equal scores share a rank. With one install at 900
        // and two at 700, a best of 700 ranks 2 and a best of 500 ranks 4. SUM over no rows is
        // NULL, hence the COALESCE for the leader.
        Statement q(db_, "SELECT 1 + COALESCE(SUM(n), 0) FROM score_counts WHERE difficulty = ?1 AND score > ?2");
        if (q) {
            q.integer(1, g.difficulty);
            q.integer(2, bestScore);
            if (q.step() == SQLITE_ROW) rank = sqlite3_column_int(q.s, 0);
        }
    }
    // A real rank is at least 1, so 0 here means the rank query failed, and the game is then not
    // kept either.
    if (!done || rank <= 0 || !exec("COMMIT;")) {
        // Read before the rollback, since the next call on the connection replaces the message.
        // The rollback also ends a transaction whose COMMIT failed; left open, it would make the
        // next BEGIN fail.
        error_ = sqlite3_errmsg(db_);
        exec("ROLLBACK;");
        return 0;
    }
    return rank;
}

std::vector<TopEntry> SqliteStore::top(int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<TopEntry> out;
    if (!db_) return out;
    Statement q(db_,
                // Every better score is inside the first rows, so rank() over them is
                // the rank among all: an index range of `limit` rows, never a count.
                "SELECT name, score, created, rank() OVER (ORDER BY score DESC) FROM ("
                "SELECT name, score, created FROM best WHERE difficulty = ?1 "
                "ORDER BY score DESC, created LIMIT ?2) ORDER BY score DESC, created");
    if (!q) return out;
    q.integer(1, difficulty);
    q.integer(2, limit);
    // An error ends the loop just as the last row does, so the caller gets the rows read so far.
    while (q.step() == SQLITE_ROW) {
        TopEntry e;
        e.name = q.column(0);
        e.score = sqlite3_column_int64(q.s, 1);
        e.date = q.column(2);
        e.rank = sqlite3_column_int(q.s, 3);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<Ranked> SqliteStore::standing(const std::string& installId, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    // Score and rank come from one statement, so both describe the same state of the database even
    // while another process writes.
    Statement q(db_,
                "SELECT b.score, 1 + COALESCE((SELECT SUM(n) FROM score_counts c "
                "WHERE c.difficulty = b.difficulty AND c.score > b.score), 0) "
                "FROM best b WHERE b.install_id = ?1 AND b.difficulty = ?2");
    if (!q) return std::nullopt;
    q.text(1, installId);
    q.integer(2, difficulty);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return Ranked{sqlite3_column_int64(q.s, 0), sqlite3_column_int(q.s, 1)};
}

long long SqliteStore::gameCount() {
    std::lock_guard lock(mutex_);
    // Failure is -1, which keeps it apart from an empty database's 0.
    if (!db_) return -1;
    Statement q(db_, "SELECT COUNT(*) FROM games");
    return q && q.step() == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : -1;
}

}  // namespace rating
