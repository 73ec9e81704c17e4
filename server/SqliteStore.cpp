/*
 * Keeps games, best scores, daily games and dealt tokens in one SQLite database and works out
 * ranks from them. The constructor opens the file, upgrades an old one and applies the schema; if
 * that fails, db_ is null and later calls report an error. The query methods lock mutex_, then run
 * a Statement on the shared connection. add and keepDealtWithin put their checks and writes in one
 * transaction, so a refusal or failure leaves nothing behind. score_counts holds how many installs
 * have each best score, and add must keep it in step with best, since ranks are sums over it.
 */
#include "SqliteStore.h"

#include <sqlite3.h>

#include "RatingSchema.h"

namespace rating {
namespace {

// A prepared statement that finalises itself.
struct Statement {
    // Owned here and finalised once, so helpers take a Statement by reference and must not copy
    // it.
    sqlite3_stmt* s = nullptr;
    // The result is not looked at here: a failed prepare leaves s null, and the caller learns of
    // it from step().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    // A statement that did not prepare binds nothing and steps to an error.
    void text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as
        // std::to_string(t.seed) may be gone before the statement runs.
        if (s) sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, long long v) {
        if (s) sqlite3_bind_int64(s, i, v);
    }
    int step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
    // Call the column readers only after step() gave SQLITE_ROW. A NULL column comes back as an
    // empty string; the length is taken from SQLite, so a zero byte inside the text does not cut
    // it short.
    std::string column(int i) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
    }
    long long number(int i) { return sqlite3_column_int64(s, i); }
};

// Seeds are kept as text because SQLite's integers are signed 64-bit: a seed of 2^63 or more would
// not fit as a positive number. Text without leading digits reads as 0.
std::uint64_t seedOf(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// Reads a token row of: digest, install_id, seed, dealt_at, daily, day, difficulty, used.
DealtToken tokenRow(Statement& q) {
    DealtToken t;
    t.digest = q.column(0);
    t.installId = q.column(1);
    t.seed = seedOf(q.column(2));
    t.dealtAt = q.number(3);
    t.daily = q.number(4) != 0;
    t.day = q.column(5);
    t.difficulty = static_cast<int>(q.number(6));
    t.used = q.number(7) != 0;
    return t;
}

// tokenRow reads these by position, so a column added or moved here must be moved there too. dealt
// and dealtDaily both select this list.
constexpr const char* kTokenColumns = "digest, install_id, seed, dealt_at, daily, day, difficulty, used";

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. The handle
        // itself can be null when SQLite had no memory for it.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Set before the first statement, so the setup below also waits up to two seconds for another
    // process's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);
    bool ok = exec("PRAGMA journal_mode=WAL;") && exec("PRAGMA synchronous=NORMAL;");
    // A database from before game ids: its best table gets the column the schema's upgrade fills.
    bool older = false;
    if (ok) {
        Statement had(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'best'");
        Statement column(db_, "SELECT 1 FROM pragma_table_info('best') WHERE name = 'game_id'");
        // True for a file that has the best table without the column. A new file has no best table
        // yet, so it skips the ALTER and gets its tables from the schema below.
        older = had.step() == SQLITE_ROW && column.step() != SQLITE_ROW;
        if (older) ok = exec("ALTER TABLE best ADD COLUMN game_id BIGINT NOT NULL DEFAULT 0;");
    }
    // The order matters: the schema runs after the column is there, and the old rows' game ids are
    // filled in last. exec has already copied its message to error_, so the reason outlives the
    // close.
    if (!ok || !exec(ratingSchema(SqlDialect::Sqlite).c_str()) || (older && !exec(gameIdsOfOldBests().c_str()))) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// Closing a null handle does nothing, so a store that failed to open is destroyed the same way.
SqliteStore::~SqliteStore() { sqlite3_close(db_); }

// Runs SQL that has no values to bind and drops any rows it gives. Callers hold the lock (the
// constructor needs none) and have an open db_. On failure the message is copied to error_ before
// SQLite's own buffer is freed.
bool SqliteStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
}

// Reads the connection's latest error, so it has to be called before any further statement,
// ROLLBACK included, replaces it.
std::string SqliteStore::lastError() {
    std::string e = db_ ? sqlite3_errmsg(db_) : "the database is not open";
    return e.empty() ? "sqlite error" : e;
}

// Uses up the token, refuses a second daily game, stores the game, then updates best, score_counts
// and daily_games and reads the rank, all in one transaction. The write lock is taken at BEGIN, so
// two processes cannot both pass the checks with the same token.
Added SqliteStore::add(const Game& g) {
    std::lock_guard lock(mutex_);
    Added out;
    if (!db_ || !exec("BEGIN IMMEDIATE;")) {
        out.error = db_ ? error_ : "the database is not open";
        return out;
    }
    // Takes the message first, as ROLLBACK would replace it. The rollback also gives the token
    // back: a game refused with DailyPlayed leaves its token unused.
    auto fail = [&](Added::Outcome why) {
        out.outcome = why;
        if (why == Added::Failed) out.error = lastError();
        exec("ROLLBACK;");
        return out;
    };
    if (!g.tokenDigest.empty()) {
        Statement use(db_, "UPDATE tokens SET used = 1 WHERE digest = ?1 AND used = 0");
        use.text(1, g.tokenDigest);
        if (use.step() != SQLITE_DONE) return fail(Added::Failed);
        // The WHERE clause lets one caller through: the first changes one row, a repeat changes
        // none. A digest not in the table also changes none and gets the same TokenUsed.
        if (sqlite3_changes(db_) != 1) return fail(Added::TokenUsed);
    }
    if (!g.day.empty()) {
        Statement played(db_, "SELECT 1 FROM daily_games WHERE day = ?1 AND difficulty = ?2 AND install_id = ?3");
        played.text(1, g.day);
        played.integer(2, g.difficulty);
        played.text(3, g.installId);
        int r = played.step();
        if (r == SQLITE_ROW) return fail(Added::DailyPlayed);
        if (r != SQLITE_DONE) return fail(Added::Failed);
    }
    Statement old(db_, "SELECT score FROM best WHERE install_id = ?1 AND difficulty = ?2");
    old.text(1, g.installId);
    old.integer(2, g.difficulty);
    // The statement stays on its row, so number(0) can be read below. SQLITE_DONE is no error
    // here: the install has no best at this difficulty yet.
    const int had = old.step();
    if (had != SQLITE_ROW && had != SQLITE_DONE) return fail(Added::Failed);
    const bool known = had == SQLITE_ROW;
    const long long previous = known ? old.number(0) : 0;

    Statement ins(db_,
                  "INSERT INTO games (install_id, name, difficulty, score, created, address, replay) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    ins.text(1, g.installId);
    ins.text(2, g.name);
    ins.integer(3, g.difficulty);
    ins.integer(4, g.score);
    ins.text(5, g.date);
    ins.text(6, g.address);
    ins.text(7, g.replayJson);
    if (ins.step() != SQLITE_DONE) return fail(Added::Failed);
    // Read before the next insert, which could replace the connection's last row id. best and
    // daily_games both point to the game by it.
    out.id = sqlite3_last_insert_rowid(db_);

    long long bestScore = g.score;
    // An equal score counts as not better, so the old best keeps its name, date and game id, and
    // score_counts is not touched. The game itself is already stored in games.
    if (known && previous >= g.score) {
        bestScore = previous;  // not better: the install's best stands
    } else {
        Statement best(db_,
                       "INSERT INTO best (install_id, difficulty, name, score, created, game_id) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                       "ON CONFLICT (install_id, difficulty) DO UPDATE SET name = excluded.name, "
                       "score = excluded.score, created = excluded.created, game_id = excluded.game_id");
        best.text(1, g.installId);
        best.integer(2, g.difficulty);
        best.text(3, g.name);
        best.integer(4, g.score);
        best.text(5, g.date);
        best.integer(6, out.id);
        if (best.step() != SQLITE_DONE) return fail(Added::Failed);
        // Moves the install from its old score to the new one. With a best of 500 and a game of
        // 700, n drops by one at 500 and rises by one at 700; without the first step the install
        // would be counted twice. A first game has no old score to take off.
        if (known) {
            Statement less(db_, "UPDATE score_counts SET n = n - 1 WHERE difficulty = ?1 AND score = ?2");
            less.integer(1, g.difficulty);
            less.integer(2, previous);
            if (less.step() != SQLITE_DONE) return fail(Added::Failed);
        }
        Statement more(db_,
                       "INSERT INTO score_counts (difficulty, score, n) VALUES (?1, ?2, 1) "
                       "ON CONFLICT (difficulty, score) DO UPDATE SET n = n + 1");
        more.integer(1, g.difficulty);
        more.integer(2, g.score);
        if (more.step() != SQLITE_DONE) return fail(Added::Failed);
    }
    // Kept whether or not the game beat the install's best, since the day's table ranks the day's
    // games by themselves.
    if (!g.day.empty()) {
        Statement daily(db_,
                        "INSERT INTO daily_games (day, difficulty, install_id, game_id, name, score, created) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        daily.text(1, g.day);
        daily.integer(2, g.difficulty);
        daily.text(3, g.installId);
        daily.integer(4, out.id);
        daily.text(5, g.name);
        daily.integer(6, g.score);
        daily.text(7, g.date);
        if (daily.step() != SQLITE_DONE) return fail(Added::Failed);
    }
    // The rank is that of the install's best, not of this game. If two installs have 900 and this
    // one's best is 700, a new game of 500 still gives 1 + 2 = 3. Equal scores are not counted, so
    // they share a rank. Read after the counts change and before COMMIT, so it includes this game.
    Statement q(db_, "SELECT 1 + COALESCE(SUM(n), 0) FROM score_counts WHERE difficulty = ?1 AND score > ?2");
    q.integer(1, g.difficulty);
    q.integer(2, bestScore);
    if (q.step() != SQLITE_ROW) return fail(Added::Failed);
    out.rank = static_cast<int>(q.number(0));
    if (out.rank <= 0 || !exec("COMMIT;")) return fail(Added::Failed);
    out.outcome = Added::Ranked;
    return out;
}

namespace {

// Rows of name, score, created, rank, game id.
Stored<std::vector<TopEntry>> entries(sqlite3* db, Statement& q) {
    // An error part way through drops the rows already read, so a caller gets the full list or an
    // error, not a shortened list.
    Stored<std::vector<TopEntry>> out;
    int r;
    while ((r = q.step()) == SQLITE_ROW) {
        TopEntry e;
        e.name = q.column(0);
        e.score = q.number(1);
        e.date = q.column(2);
        e.rank = static_cast<int>(q.number(3));
        e.id = q.number(4);
        out.value.push_back(std::move(e));
    }
    if (r != SQLITE_DONE) {
        out.value.clear();
        out.error = sqlite3_errmsg(db);
    }
    return out;
}

Stored<std::optional<Ranked>> rankedRow(sqlite3* db, Statement& q) {
    // Three outcomes: a row gives a value, no row gives an empty optional without error, and
    // anything else gives an error.
    Stored<std::optional<Ranked>> out;
    int r = q.step();
    if (r == SQLITE_ROW)
        out.value = Ranked{q.number(0), static_cast<int>(q.number(1))};
    else if (r != SQLITE_DONE)
        out.error = sqlite3_errmsg(db);
    return out;
}

// Sets an error, so that a closed database is not mistaken for an empty result.
template <class T>
Stored<T> closed() {
    Stored<T> s;
    s.error = "the database is not open";
    return s;
}

}  // namespace

// Scores 900, 900 and 700 get ranks 1, 1 and 3. Between equal scores the earlier created comes
// first, both in choosing the rows and in listing them; the outer ORDER BY is needed because the
// inner one does not bind the final order.
Stored<std::vector<TopEntry>> SqliteStore::top(int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::vector<TopEntry>>();
    Statement q(db_,
                // Every better score is inside the first rows, so rank() over them is
                // the rank among all: an index range of `limit` rows, never a count.
                "SELECT name, score, created, rank() OVER (ORDER BY score DESC), game_id FROM ("
                "SELECT name, score, created, game_id FROM best WHERE difficulty = ?1 "
                "ORDER BY score DESC, created LIMIT ?2) ORDER BY score DESC, created");
    q.integer(1, difficulty);
    q.integer(2, limit);
    return entries(db_, q);
}

// Sums score_counts above the install's best instead of counting rows of best, by the same rule as
// the rank in add. An install without a best gives no row, hence an empty value.
Stored<std::optional<Ranked>> SqliteStore::standing(const std::string& installId, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::optional<Ranked>>();
    Statement q(db_,
                "SELECT b.score, 1 + COALESCE((SELECT SUM(n) FROM score_counts c "
                "WHERE c.difficulty = b.difficulty AND c.score > b.score), 0) "
                "FROM best b WHERE b.install_id = ?1 AND b.difficulty = ?2");
    q.text(1, installId);
    q.integer(2, difficulty);
    return rankedRow(db_, q);
}

Stored<std::vector<TopEntry>> SqliteStore::dailyTop(const std::string& day, int difficulty, int limit) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::vector<TopEntry>>();
    Statement q(db_,
                "SELECT name, score, created, rank() OVER (ORDER BY score DESC), game_id FROM ("
                "SELECT name, score, created, game_id FROM daily_games WHERE day = ?1 AND difficulty = ?2 "
                "ORDER BY score DESC, created LIMIT ?3) ORDER BY score DESC, created");
    q.text(1, day);
    q.integer(2, difficulty);
    q.integer(3, limit);
    return entries(db_, q);
}

// Counts the day's better games directly, as score_counts covers best scores over all days and
// cannot answer for one.
Stored<std::optional<Ranked>> SqliteStore::dailyStanding(const std::string& installId, const std::string& day,
                                                         int difficulty) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::optional<Ranked>>();
    Statement q(db_,
                "SELECT d.score, 1 + (SELECT COUNT(*) FROM daily_games c WHERE c.day = d.day "
                "AND c.difficulty = d.difficulty AND c.score > d.score) "
                "FROM daily_games d WHERE d.install_id = ?1 AND d.day = ?2 AND d.difficulty = ?3");
    q.text(1, installId);
    q.text(2, day);
    q.integer(3, difficulty);
    return rankedRow(db_, q);
}

Stored<std::optional<std::string>> SqliteStore::replay(long long id) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::optional<std::string>>();
    Stored<std::optional<std::string>> out;
    Statement q(db_, "SELECT replay FROM games WHERE id = ?1");
    q.integer(1, id);
    int r = q.step();
    if (r == SQLITE_ROW)
        out.value = q.column(0);
    else if (r != SQLITE_DONE)
        out.error = lastError();
    return out;
}

// A look without a transaction: the numbers may be out of date by the time seeds are kept, so
// keepDealtWithin reads them again under its write lock.
Stored<DealRoom> SqliteStore::dealRoom(const std::string& installId, const std::string& address, const std::string& day,
                                       std::int64_t unusedSince) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<DealRoom>();
    return readRoom(installId, address, day, unusedSince);
}

// Does not lock, because keepDealtWithin calls it with mutex_ held and a std::mutex cannot be
// locked twice by one thread. Daily tokens and those dealt before unusedSince are left out of the
// unused count. With none unused, oldestUnused is 0.
Stored<DealRoom> SqliteStore::readRoom(const std::string& installId, const std::string& address, const std::string& day,
                                       std::int64_t unusedSince) {
    Stored<DealRoom> out;
    Statement known(db_, "SELECT 1 FROM installs WHERE install_id = ?1");
    known.text(1, installId);
    Statement fresh(db_, "SELECT COUNT(*) FROM installs WHERE address = ?1 AND day = ?2");
    fresh.text(1, address);
    fresh.text(2, day);
    Statement unused(db_,
                     "SELECT COUNT(*), COALESCE(MIN(dealt_at), 0) FROM tokens "
                     "WHERE install_id = ?1 AND used = 0 AND daily = 0 AND dealt_at >= ?2");
    unused.text(1, installId);
    unused.integer(2, unusedSince);
    const int k = known.step();
    if ((k != SQLITE_ROW && k != SQLITE_DONE) || fresh.step() != SQLITE_ROW || unused.step() != SQLITE_ROW) {
        out.error = lastError();
        return out;
    }
    out.value.installKnown = k == SQLITE_ROW;
    out.value.newInstallsToday = fresh.number(0);
    out.value.unused = unused.number(0);
    out.value.oldestUnused = unused.number(1);
    return out;
}

// Keeps as many of the tokens as the caps allow and reports how many in kept. Being over a cap is
// not an error: error stays empty, and the caller can tell why from room, which shows the counts
// before this deal.
KeptDeal SqliteStore::keepDealtWithin(const std::string& installId, const std::string& address, const std::string& day,
                                      const std::vector<DealtToken>& tokens, const DealCaps& caps) {
    std::lock_guard lock(mutex_);
    KeptDeal out;
    if (!db_) {
        out.error = "the database is not open";
        return out;
    }
    // The write lock first: another process on the file waits until this deal is kept.
    if (!exec("BEGIN IMMEDIATE;")) {
        out.error = error_;
        return out;
    }
    auto fail = [&] {
        out.error = lastError();
        out.kept = 0;
        exec("ROLLBACK;");
        return out;
    };
    auto room = readRoom(installId, address, day, caps.unusedSince);
    if (room.failed()) {
        out.error = room.error;
        exec("ROLLBACK;");
        return out;
    }
    out.room = room.value;
    // A cap of 0 or less switches the limit off. With a cap of 20, the twentieth new install still
    // passes (19 < 20) and the next is refused; an install already known is not held to it.
    if (caps.newInstallsPerAddressPerDay > 0 && !room.value.installKnown &&
        room.value.newInstallsToday >= caps.newInstallsPerAddressPerDay) {
        exec("ROLLBACK;");
        return out;
    }
    long long unused = room.value.unused;
    std::vector<const DealtToken*> keep;
    // Tokens are taken in order until the cap is met. With 48 unused, a cap of 50 and five tokens,
    // the first two are kept and three skipped. Daily tokens pass without being counted. The
    // pointers refer to the caller's vector, which outlives them.
    for (const auto& t : tokens) {
        if (!t.daily && caps.unusedPerInstall > 0 && unused >= caps.unusedPerInstall) continue;
        if (!t.daily) ++unused;
        keep.push_back(&t);
    }
    if (keep.empty()) {
        exec("ROLLBACK;");
        return out;
    }
    // An install already there keeps its first address and day, so asking again from elsewhere
    // does not make it count as new at that address. Nothing is recorded for an install when no
    // token is kept.
    Statement install(db_, "INSERT INTO installs (install_id, address, day) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING");
    install.text(1, installId);
    install.text(2, address);
    install.text(3, day);
    if (install.step() != SQLITE_DONE) return fail();
    for (const DealtToken* k : keep) {
        const DealtToken& t = *k;
        Statement ins(db_,
                      "INSERT INTO tokens (digest, install_id, seed, dealt_at, daily, day, difficulty, used) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)");
        ins.text(1, t.digest);
        ins.text(2, installId);
        ins.text(3, std::to_string(t.seed));
        ins.integer(4, t.dealtAt);
        ins.integer(5, t.daily ? 1 : 0);
        ins.text(6, t.day);
        ins.integer(7, t.difficulty);
        // One failed insert undoes the whole deal, including tokens inserted before it.
        if (ins.step() != SQLITE_DONE) return fail();
    }
    if (!exec("COMMIT;")) return fail();
    out.kept = keep.size();
    return out;
}

Stored<std::optional<DealtToken>> SqliteStore::dealt(const std::string& digest) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::optional<DealtToken>>();
    Stored<std::optional<DealtToken>> out;
    Statement q(db_, (std::string("SELECT ") + kTokenColumns + " FROM tokens WHERE digest = ?1").c_str());
    q.text(1, digest);
    int r = q.step();
    if (r == SQLITE_ROW)
        out.value = tokenRow(q);
    else if (r != SQLITE_DONE)
        out.error = lastError();
    return out;
}

Stored<std::optional<DealtToken>> SqliteStore::dealtDaily(const std::string& installId, const std::string& day,
                                                          int difficulty) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<std::optional<DealtToken>>();
    Stored<std::optional<DealtToken>> out;
    Statement q(db_, (std::string("SELECT ") + kTokenColumns +
                      " FROM tokens WHERE install_id = ?1 AND day = ?2 AND difficulty = ?3 AND daily = 1")
                         .c_str());
    q.text(1, installId);
    q.text(2, day);
    q.integer(3, difficulty);
    int r = q.step();
    if (r == SQLITE_ROW)
        out.value = tokenRow(q);
    else if (r != SQLITE_DONE)
        out.error = lastError();
    return out;
}

// On an error the value is false as well, so check the error first. add repeats this test inside
// its transaction, where the answer still holds when the game is written.
Stored<bool> SqliteStore::dailyPlayed(const std::string& installId, const std::string& day, int difficulty) {
    std::lock_guard lock(mutex_);
    if (!db_) return closed<bool>();
    Stored<bool> out;
    Statement q(db_, "SELECT 1 FROM daily_games WHERE day = ?1 AND difficulty = ?2 AND install_id = ?3");
    q.text(1, day);
    q.integer(2, difficulty);
    q.text(3, installId);
    int r = q.step();
    if (r != SQLITE_ROW && r != SQLITE_DONE) out.error = lastError();
    out.value = r == SQLITE_ROW;
    return out;
}

// Gives -1 when the count could not be read, so that 0 means an empty table.
long long SqliteStore::gameCount() {
    std::lock_guard lock(mutex_);
    if (!db_) return -1;
    Statement q(db_, "SELECT COUNT(*) FROM games");
    return q && q.step() == SQLITE_ROW ? q.number(0) : -1;
}

}  // namespace rating
