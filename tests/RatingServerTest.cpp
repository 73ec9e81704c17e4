// The rating server, the real binary on 127.0.0.1 with its SQLite file:
// autoplay games on the seeds it dealt are played again, stored and ranked by
// the score the server computed; forged and hostile submissions, and games on
// seeds it did not deal, are refused and nothing of them is stored.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <poll.h>
#include <signal.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PostgresStore.h"
#include "SeedDealer.h"
#include "SecretKey.h"
#include "SqliteStore.h"
#include "TokenSigner.h"
#include "UtcDay.h"
#include "game/RatingWire.h"
#include "support/NameCases.h"
#include "support/RatingServerProcess.h"
#include "game/Replay.h"
#include "support/GameProcess.h"
#include "support/RecordedGames.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name is escaped as JSON, while the install id and the replay go in as they are. Tests use
// this to put in a malformed id, or to add a field after the replay: a replay text ending in
// ,"extra":1 becomes one more member of the envelope.
std::string envelope(const std::string& name, const std::string& id, const std::string& replay) {
    return "{\"name\":" + rating::jsonString(name) + ",\"installId\":\"" + id + "\",\"replay\":" + replay + "}";
}

// The seeds and tokens of a POST /rating/v1/seeds answer, and its day.
struct Deal {
    int status = 0;
    std::vector<support::DealtSeed> seeds;
    std::string day, body;
    std::string retryAfter;
};

// Reads the answer by searching its text. When there was no answer at all the status stays 0 and
// the seeds stay empty, so a test's check for status 200 fails instead of the reading crashing.
Deal readDeal(const httplib::Result& res) {
    Deal d;
    if (!res) return d;
    d.status = res->status;
    d.body = res->body;
    d.retryAfter = res->get_header_value("Retry-After");
    const std::string& b = res->body;
    for (size_t at = b.find("{\"seed\":\""); at != std::string::npos; at = b.find("{\"seed\":\"", at + 1)) {
        support::DealtSeed seed;
        // The text searched for, an opening brace, "seed" in its quotes, a colon and a quote, is 9
        // characters long, so digits is where the number starts. The seed is sent as a quoted
        // string and read with stoull, which takes the full range of 64 bits.
        const size_t digits = at + 9;
        seed.seed = std::stoull(b.substr(digits, b.find('"', digits) - digits));
        const size_t token = b.find("\"token\":\"", digits) + 9;
        seed.token = b.substr(token, b.find('"', token) - token);
        d.seeds.push_back(seed);
    }
    // Seven characters for the quoted key, its colon and the opening quote, then the ten of a
    // YYYY-MM-DD date. An answer without a day leaves d.day empty.
    if (auto day = b.find("\"day\":\""); day != std::string::npos) d.day = b.substr(day + 7, 10);
    return d;
}

// How many replays the server began to play.
int plays(const std::string& log) { return support::occurrences(log, "rating-server: playing "); }

// A few games recorded once for the whole file.
const std::vector<support::RecordedGame>& games() {
    static std::vector<support::RecordedGame> g = [] {
        std::vector<support::RecordedGame> v;
        for (std::uint64_t seed : {41u, 42u, 43u}) v.push_back(support::recordGame(0, 0, seed));
        return v;
    }();
    return g;
}

// Gives each test a folder of its own, holding the database and the server's key. SetUp does not
// start the server, because tests choose their own switches. A test may stop the server and start
// it again on the same folder, and then finds the same games, deals and key.
class RatingServer : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rating-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        db_ = dir_ / "rating.sqlite";
    }
    // The server is stopped before its folder is removed, so it does not lose the database while
    // it still runs.
    void TearDown() override {
        stop();
        fs::remove_all(dir_);
    }

    // The page's origin goes in front of the test's own switches. An ASSERT that fails here leaves
    // only start(), not the test that called it, so after a failed start the calls that follow
    // fail as well. The port is read anew at each start, because a restarted server need not get
    // the old one.
    void start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--origin", "http://page.test"});
        server_ = std::make_unique<support::RatingServerProcess>(dir_);
        ASSERT_TRUE(server_->start(args)) << server_->log();
        port_ = server_->port();
    }
    void stop() {
        if (server_) server_->stop();
    }
    // Each call opens a connection of its own. The answer comes only after the server has played
    // the whole game, hence the long read timeout of 30 seconds.
    httplib::Result post(const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c.Post("/rating/v1/games", body, "application/json");
    }
    httplib::Result top(const std::string& query) {
        httplib::Client c("127.0.0.1", port_);
        return c.Get(("/rating/v1/top?" + query).c_str());
    }
    httplib::Result get(const std::string& path) {
        httplib::Client c("127.0.0.1", port_);
        return c.Get(path.c_str());
    }
    // Without a difficulty this asks for ordinary seeds; with one, for the day's seed at that
    // difficulty. deal("install-daily-1", 2) sends the install id, "daily":true and
    // "difficulty":2. Difficulty 0 is a valid one, so -1 is what stands for none.
    Deal deal(const std::string& installId, int dailyDifficulty = -1) {
        httplib::Client c("127.0.0.1", port_);
        std::string body = "{\"installId\":\"" + installId + "\"";
        if (dailyDifficulty >= 0) body += ",\"daily\":true,\"difficulty\":" + std::to_string(dailyDifficulty);
        return readDeal(c.Post("/rating/v1/seeds", body + "}", "application/json"));
    }
    // Counts the games through a second connection to the SQLite file, while the server may still
    // be running. It does not see a PostgreSQL database; the tests on one count through their own
    // store.
    long long stored() {
        rating::SqliteStore s(db_.string());
        return s.gameCount();
    }
    // The replay with a token for the install, made with the server's key.
    // The replay with a token of the server's key for the install (see RatingServerProcess).
    std::string tokened(const std::string& replayJson, const std::string& installId) {
        return server_->tokened(replayJson, installId);
    }
    // The answer to raw bytes on a fresh connection, within `wait`.
    std::string raw(const std::string& bytes, std::chrono::milliseconds wait = 3000ms, bool closeWrite = false) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
        // The server may answer and close before it has taken all the bytes, as with a body it
        // finds too big. MSG_NOSIGNAL turns a write to such a connection into an error; without it
        // SIGPIPE would end the whole test program.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Closes only the sending half: the server sees the end of the request, and its answer can
        // still be read here.
        if (closeWrite) shutdown(fd, SHUT_WR);
        std::string got;
        auto until = std::chrono::steady_clock::now() + wait;
        char buf[4096];
        // Polls in steps of 50 ms so the deadline is looked at even when nothing arrives. Reading
        // ends at the deadline, when the server closes, or once the headers are complete and a
        // closing brace has come; the last spares the wait on a connection the server keeps open
        // after a JSON answer.
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            if (got.find("\r\n\r\n") != std::string::npos && got.find("}") != std::string::npos) break;
        }
        close(fd);
        return got;
    }

    fs::path dir_, db_;
    std::unique_ptr<support::RatingServerProcess> server_;
    int port_ = 0;
};

TEST_F(RatingServer, AutoplayGamesAreRankedByTheScoreTheServerComputedOneEntryPerInstall) {
    const auto& g = games();
    start();
    // Three installs, and a second, weaker game of the best one.
    std::vector<std::pair<std::string, const support::RecordedGame*>> sent;
    for (size_t i = 0; i < g.size(); ++i) sent.push_back({"install-000" + std::to_string(i), &g[i]});
    for (auto& [id, game] : sent) {
        auto res = post(envelope("Игрок " + id.substr(id.size() - 1), id, tokened(game->json, id)));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 201) << res->body;
        // The comma after the number matters: a total of 120 must not be found inside a score of
        // 1205.
        EXPECT_NE(res->body.find("\"score\":" + std::to_string(game->total) + ","), std::string::npos) << res->body;
    }
    // Finds the best and the worst of the recorded games by index. The totals come from the
    // recording, so the test holds whatever they are, as long as they are not all equal, which the
    // assertion after the loop checks.
    size_t best = 0, worst = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].total > g[best].total) best = i;
        if (g[i].total < g[worst].total) worst = i;
    }
    ASSERT_NE(best, worst) << "the seeds give games of different totals";
    const std::string bestId = "install-000" + std::to_string(best);
    // The best install now sends the weakest game. It is accepted and stored, but the rank told is
    // that of the install's best, so it stays 1; the brace after the digit keeps a rank such as 10
    // from matching.
    auto again = post(envelope("Second try", bestId, tokened(g[worst].json, bestId)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 201) << again->body;
    EXPECT_NE(again->body.find("\"rank\":1}"), std::string::npos) << "its best still ranks first: " << again->body;

    auto t = top("difficulty=0&limit=10");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, 200);
    const std::string& body = t->body;
    // Games get their ids in the order they were sent, starting at 1, and g[i] was sent as number
    // i + 1. If the best is g[2], the list must open with id 3 and the name ending in 2. Finding
    // the text at position 0 pins it as the first entry.
    EXPECT_EQ(body.find("{\"entries\":[{\"rank\":1,\"id\":" + std::to_string(best + 1) + ",\"name\":\"Игрок " +
                        std::to_string(best) +
                        "\",\"score\":" + std::to_string(g[best].total) + ",\"date\":\""),
              0u)
        << body;
    EXPECT_EQ(body.find("Second try"), std::string::npos) << "one entry per install, its best";
    size_t entries = 0;
    for (size_t at = body.find("\"rank\""); at != std::string::npos; at = body.find("\"rank\"", at + 1)) ++entries;
    EXPECT_EQ(entries, 3u);
    // Four games are stored, three first ones and the second try, although the list has only three
    // entries: a weaker game is left out of the list, not out of the database.
    EXPECT_EQ(stored(), 4);
    auto other = top("difficulty=1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "{\"entries\":[]}");
}

TEST_F(RatingServer, ForgedAndHostileSubmissionsAreRefusedAndNothingIsStored) {
    const std::string good = games()[0].json;
    auto r = *replay::read(good).replay;
    // Each call changes a fresh copy of the good replay, so every forgery differs from an honest
    // game in one thing only.
    auto changed = [&](auto change) {
        replay::Replay c = r;
        change(c);
        return replay::write(c);
    };
    const std::string moreScore = changed([](replay::Replay& c) { c.score += 10; });
    // Turns the first strike by 2.0 and leaves its power and the claimed score alone, so the
    // replay is well formed but no longer tells the game that was recorded.
    const std::string otherStrike = changed([](replay::Replay& c) {
        auto& s = std::get<replay::Strike>(c.moves[0]);
        s = replay::Strike::of(s.angle() + 2.0f, s.power());
    });
    const std::string continued = changed([](replay::Replay& c) { c.continued = true; });
    // The table below posts eleven times from one address, so the limit is raised; otherwise later
    // cases could get 429 instead of the refusal they are about.
    start({"--per-address", "1000"});
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    // The first three carry a good token for their install, so what refuses them is the game
    // itself, with 422. The others are malformed requests and get 400 without one. An empty reason
    // matches any text, so there only the status and the presence of an error count. The string
    // with \x07 is split because the "e" after it is a hex digit and would be read as part of the
    // escape.
    const Case cases[] = {
        {"a changed score", envelope("Cheat", "install-forge1", tokened(moreScore, "install-forge1")), 422, "claimed score"},
        {"a changed strike", envelope("Cheat", "install-forge2", tokened(otherStrike, "install-forge2")), 422, ""},
        {"a continued game", envelope("Cheat", "install-forge3", tokened(continued, "install-forge3")), 422, "continued"},
        {"a truncated body", envelope("Cheat", "install-forge4", good).substr(0, good.size() / 2), 400, ""},
        {"a name with a control character", envelope("Ch\x07" "eat", "install-forge5", good), 400, "control"},
        {"an escaped control character", "{\"name\":\"a\\u0000b\",\"installId\":\"install-forge6\",\"replay\":" + good + "}",
         400, "control"},
        {"a name of 17 characters", envelope("abcdefghijklmnopq", "install-forge7", good), 400, "16"},
        {"an empty name", envelope("", "install-forge8", good), 400, "empty"},
        {"a bad install id", envelope("Name", "id;drop", good), 400, "installId"},
        {"not JSON at all", "name=x&score=99999", 400, ""},
        {"fields after the replay", envelope("Name", "install-forge9", good + ",\"extra\":1"), 400, "bad replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = post(c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(res->body.find("\"error\":"), std::string::npos) << res->body;
        EXPECT_NE(res->body.find(c.reason), std::string::npos) << res->body;
    }

    // Too big is said before the body is sent.
    std::string huge = raw("POST /rating/v1/games HTTP/1.1\r\nHost: x\r\nContent-Length: 50000000\r\n\r\n{");
    EXPECT_EQ(huge.rfind("HTTP/1.1 413", 0), 0u) << huge;
    // A body shorter than it said, then the sender gives up.
    std::string body = envelope("Short", "install-forge10", good);
    // Sends the first 100 bytes of the body and then closes the sending half. The check is only
    // that this is not accepted, since the server may answer with an error or just close.
    std::string cut = raw("POST /rating/v1/games HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body.substr(0, 100),
                          3000ms, true);
    EXPECT_EQ(cut.find("HTTP/1.1 201"), std::string::npos) << cut;

    auto t = top("difficulty=0");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->body, "{\"entries\":[]}");
    EXPECT_EQ(stored(), 0);
    // And the server still ranks an honest game.
    auto fine = post(envelope("Honest", "install-honest", tokened(good, "install-honest")));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 201) << fine->body;
}

TEST_F(RatingServer, SubmissionsPerAddressAndPerInstallAreLimited) {
    start({"--per-address", "3", "--per-install", "2"});
    const std::string good = games()[1].json;
    std::vector<int> statuses;
    // Each call of tokened() gives the game another token, so the second post is not refused as a
    // game sent before. With two allowed per install, the third one gets 429.
    for (int i = 0; i < 3; ++i)
        statuses.push_back(post(envelope("Same", "install-same1", tokened(good, "install-same1")))->status);
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 429})) << "the install's third within a minute";
    // This install has sent nothing yet, so only the address limit of 3 can refuse it. One of the
    // three posts before it was itself refused, which shows that a refused submission also takes
    // up the address's room.
    auto res = post(envelope("Other", "install-other", tokened(good, "install-other")));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429) << "the address's fourth within a minute";
    EXPECT_FALSE(res->get_header_value("Retry-After").empty());
    EXPECT_EQ(stored(), 2);
}

TEST_F(RatingServer, TheTopListChecksItsQueryAndCorsNamesOnlyThePagesOrigin) {
    start();
    // Values just outside the ranges and near misses in form: difficulty ends at 2 and limit runs
    // from 1 to 100, 2027-02-30 has the right shape but is no date, and 2027-1-01 lacks a zero.
    // The call after the loop takes the upper ends, 2 and 100, and is accepted.
    for (const char* q : {"", "difficulty=3", "difficulty=-1", "difficulty=0&limit=0", "difficulty=0&limit=101",
                          "difficulty=0&limit=ten", "difficulty=00000001", "difficulty=0&day=2027-02-30",
                          "difficulty=0&day=2027-1-01", "difficulty=0&day=today", "difficulty=0&day=1999-12-31"}) {
        auto res = top(q);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << q << " " << res->body;
    }
    EXPECT_EQ(top("difficulty=2&limit=100")->status, 200);

    httplib::Client c("127.0.0.1", port_);
    auto pre = c.Options("/rating/v1/games", {{"Origin", "http://page.test"},
                                              {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://page.test");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    auto get = c.Get("/rating/v1/top?difficulty=0", {{"Origin", "http://page.test"}});
    EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), "http://page.test");
    // An unknown origin still gets its answer, but without the header; a browser then keeps the
    // answer from the page that asked.
    auto elsewhere = c.Get("/rating/v1/top?difficulty=0", {{"Origin", "http://evil.test"}});
    EXPECT_FALSE(elsewhere->has_header("Access-Control-Allow-Origin"));
}

// The page posts application/json, which a browser sends only after a
// preflight: the preflight names the page's origin, POST and Content-Type,
// and every answer to the page, a refusal too, names the origin (without it
// the page would see a refusal as no answer and try the game again forever).
TEST_F(RatingServer, AJsonPostFromThePagesOriginPassesThePreflightAndEveryAnswerNamesTheOrigin) {
    const auto& g = games();
    start();
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    auto pre = c.Options("/rating/v1/games", {{"Origin", "http://page.test"},
                                              {"Access-Control-Request-Method", "POST"},
                                              {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "http://page.test");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);

    // The forged game has a good token, and only the claimed score in the text is raised by one.
    // It therefore gets past the token checks and is refused for its score with 422, not for its
    // token with 403.
    std::string forged = tokened(g[0].json, "install-cors-1");
    const std::string claim = "\"score\":" + std::to_string(g[0].total);
    forged.replace(forged.find(claim), claim.size(), "\"score\":" + std::to_string(g[0].total + 1));
    const httplib::Headers page = {{"Origin", "http://page.test"}};
    // One accepted game, one refused after its token was checked and one refused as malformed:
    // three different ways to an answer, and the origin header has to be on each of them.
    for (const auto& [body, status] : std::vector<std::pair<std::string, int>>{
             {envelope("Player", "install-cors-1", tokened(g[0].json, "install-cors-1")), 201},
             {envelope("Player", "install-cors-1", forged), 422},
             {"{\"name\":1}", 400}}) {
        auto res = c.Post("/rating/v1/games", page, body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status) << res->body;
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "http://page.test") << status;
    }
}

// With its id the top list says where the asking install stands, though it
// is not among the entries asked for.
TEST_F(RatingServer, TheTopListSaysTheAskingInstallsOwnPlace) {
    const auto& g = games();
    start();
    for (size_t i = 0; i < g.size(); ++i) {
        const std::string id = "install-own-" + std::to_string(i);
        ASSERT_EQ(post(envelope("P", id, tokened(g[i].json, id)))->status, 201);
    }
    size_t worst = 0;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].total < g[worst].total) worst = i;
    // With limit=1 only the first entry is listed, so the place of the install with the weakest
    // game can come only from the separate player part of the answer.
    auto t = top("difficulty=0&limit=1&installId=install-own-" + std::to_string(worst));
    ASSERT_TRUE(t);
    auto list = rating::readTop(t->body);
    ASSERT_TRUE(list) << t->body;
    EXPECT_EQ(list->entries.size(), 1u);
    ASSERT_TRUE(list->player) << t->body;
    EXPECT_EQ(list->player->rank, 3);
    EXPECT_EQ(list->player->score, g[worst].total);
    // An install without a game at the difficulty asked for gets "player":null, whether it is
    // unknown altogether or has played only at another difficulty. A malformed id is an error
    // instead.
    EXPECT_NE(top("difficulty=0&installId=nobody-here")->body.find("\"player\":null"), std::string::npos);
    EXPECT_NE(top("difficulty=1&installId=install-own-0")->body.find("\"player\":null"), std::string::npos);
    EXPECT_EQ(top("difficulty=0&installId=bad")->status, 400);
    // The query decodes to a"b;cdefgh, so the quote and the semicolon reach the server's check of
    // the id as real characters.
    EXPECT_EQ(top("difficulty=0&installId=a%22b%3Bcdefgh")->status, 400);
}

// The whole way of a rated game: seeds dealt to an install, a game played on
// one of them with its token, ranked, listed with its id and watched; a game
// on a seed the client chose is refused before it is played.
TEST_F(RatingServer, AGameOnADealtSeedIsRankedAndWatchedAndOneOnAChosenSeedIsRefused) {
    start();
    const std::string install = "install-dealt-1";
    auto d = deal(install);
    ASSERT_EQ(d.status, 200) << d.body;
    ASSERT_EQ(d.seeds.size(), 5u) << d.body;
    for (size_t i = 0; i < d.seeds.size(); ++i) {
        EXPECT_LE(d.seeds[i].token.size(), replay::kMaxTokenBytes);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(d.seeds[i].seed, d.seeds[j].seed);
    }
    // Played on the first dealt seed with its token, so unlike games() this replay needs no
    // tokened() call before it is posted.
    auto game = support::recordGame(0, 0, 1, {}, d.seeds[0]);
    ASSERT_FALSE(game.json.empty());
    auto res = post(envelope("Dealt", install, game.json));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;

    auto list = rating::readTop(top("difficulty=0")->body);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].score, game.total);
    ASSERT_GT(list->entries[0].id, 0);
    const std::string watch = "/rating/v1/games/" + std::to_string(list->entries[0].id) + "/replay";
    auto replayed = get(watch);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, 200);
    EXPECT_EQ(replayed->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(replayed->body, game.json) << "the replay exactly as it was sent";
    // A well-formed id without a game gives 404; anything that is not written as a plain positive
    // number gives 400. A leading zero is refused too, so 01 does not stand for game 1, and
    // 9007199254740992, which is 2 to the power of 53, is refused as an id instead of being looked
    // up.
    for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{
             {"/rating/v1/games/999/replay", 404},
             {"/rating/v1/games/0/replay", 400},
             {"/rating/v1/games/01/replay", 400},
             {"/rating/v1/games/abc/replay", 400},
             {"/rating/v1/games/9007199254740992/replay", 400},
             {"/rating/v1/games/-1/replay", 400}}) {
        auto r = get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, status) << path << " " << r->body;
        EXPECT_NE(r->body.find("\"error\":"), std::string::npos) << path;
    }

    // Seeds of the client's own choosing: without a token, or with a token of another seed.
    const std::string chosen = games()[0].json;
    // Takes the token of the second dealt seed, which is genuine, unused and of this install. What
    // is left to refuse is that the replay's seed is not the one the token was made for.
    auto other = *replay::read(chosen).replay;
    other.token = d.seeds[1].token;
    struct Case {
        const char* what;
        std::string replay;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"no token", chosen, 400, "no token"},
        {"another seed's token", replay::write(other), 403, "seed is not its token's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = post(envelope("Chosen", install, c.replay));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_NE(r->body.find(c.reason), std::string::npos) << r->body;
    }
    EXPECT_EQ(plays(server_->log()), 1) << "only the dealt game was played\n" << server_->log();
    EXPECT_EQ(stored(), 1);
}

// No switch of the command line lets a game without a dealt token be ranked:
// the server does not start with one it does not know.
TEST_F(RatingServer, NoSwitchLetsAGameWithoutADealtTokenBeRanked) {
    // Uses a server process of its own, because the fixture's start() asserts that the server
    // comes up, and here it must not.
    support::RatingServerProcess server(dir_);
    EXPECT_FALSE(server.start({"--test-untokened-games"})) << server.log();
}

// A game counts once, from the install it was dealt to, within 14 days of the
// deal; every other token is refused before its replay is played.
TEST_F(RatingServer, CopiesReusedForgedAndExpiredTokensAreRefusedBeforeTheReplayIsPlayed) {
    // A seed dealt 15 days ago (the server's clock set back), played now.
    start({"--test-clock-offset", std::to_string(-15 * 24 * 3600)});
    auto old = deal("install-old-1");
    ASSERT_EQ(old.status, 200) << old.body;
    stop();
    start({"--per-address", "1000", "--per-install", "1000"});
    auto fresh = deal("install-own-1");
    auto early = deal("install-early");
    ASSERT_EQ(fresh.status, 200);
    ASSERT_EQ(early.status, 200);
    const auto expired = support::recordGame(0, 0, 1, {}, old.seeds[0]);
    const auto mine = support::recordGame(0, 0, 2, {}, fresh.seeds[0]);
    const auto theirs = support::recordGame(0, 0, 3, {}, early.seeds[0]);

    // Sent before the table, so that its token is already used when the first two cases send the
    // same game again.
    auto first = post(envelope("Mine", "install-own-1", mine.json));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;

    // Puts another token into the unused game of install-early and leaves the rest as recorded, so
    // only the token can be the reason for a refusal.
    auto theirsWith = [&](const std::string& token) {
        auto r = *replay::read(theirs.json).replay;
        r.token = token;
        return replay::write(r);
    };
    std::string flipped = early.seeds[0].token;
    // Swaps the last letter for A, or for B if it was A already, so the token is certain to differ
    // from the dealt one.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    const rating::TokenSigner otherKey(std::string(32, 'k'));
    struct Case {
        const char* what;
        std::string install, replay;
        int status;
        const char* reason;
    };
    // The order of the checks shows in the reasons. A game already sent answers 409 even from
    // another install, while one not yet sent answers 403 as another install's. In the daily case
    // the token is good and only the replay's flag was turned on.
    const Case cases[] = {
        {"the same game again", "install-own-1", mine.json, 409, "sent before"},
        {"the same game from another install", "install-copycat", mine.json, 409, "sent before"},
        {"another install's game, before it sent it", "install-copycat", theirs.json, 403, "another install"},
        {"a token with one letter changed", "install-early", theirsWith(flipped), 403, "not made by this server"},
        {"a token made with another key", "install-early",
         theirsWith(otherKey.make("install-early", early.seeds[0].seed, std::time(nullptr), false)), 403,
         "not made by this server"},
        {"a token of no shape", "install-early", theirsWith("forged.token"), 403, "not made by this server"},
        {"a daily flag the token has not", "install-early",
         [&] {
             auto r = *replay::read(theirs.json).replay;
             r.daily = true;
             return replay::write(r);
         }(),
         403, "daily flag"},
        {"a token dealt 15 days ago", "install-old-1", expired.json, 403, "older than 14 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = post(envelope("Cheat", c.install, c.replay));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_NE(r->body.find(c.reason), std::string::npos) << r->body;
    }
    const std::string log = server_->log();
    EXPECT_EQ(plays(log), 1) << "none of the refused was played\n" << log;
    // One line for each of the eight cases above; a new case in the table changes this number.
    EXPECT_EQ(support::occurrences(log, "rating-server: refused before playing"), 8) << log;
    EXPECT_EQ(stored(), 1);
    // The install it was dealt to still gets its game ranked.
    auto theirsSent = post(envelope("Theirs", "install-early", theirs.json));
    ASSERT_TRUE(theirsSent);
    EXPECT_EQ(theirsSent->status, 201) << theirsSent->body;
}

// The day's table: one seed per UTC day and difficulty for everyone, a token
// of its own per install, and only that day's daily games in it.
TEST_F(RatingServer, TheDailyTableRanksTheDaysDailyGamesOnly) {
    const int day = 24 * 3600;
    const std::string yesterday = rating::utcDay(std::time(nullptr) - day);
    start({"--test-clock-offset", std::to_string(-day)});
    auto past = deal("install-daily-1", 0);
    ASSERT_EQ(past.status, 200) << past.body;
    ASSERT_EQ(past.seeds.size(), 1u);
    EXPECT_EQ(past.day, yesterday);
    // readDeal() does not set the flag, so it is set here before the game is recorded. The
    // replay's daily flag has to agree with the token, or the server refuses the game with 403.
    past.seeds[0].daily = true;
    const auto pastGame = support::recordGame(0, 0, 1, {}, past.seeds[0]);
    ASSERT_EQ(post(envelope("Yesterday", "install-daily-1", pastGame.json))->status, 201);
    stop();

    start();
    const std::string today = rating::utcDay(std::time(nullptr));
    // Four deals that differ in one thing at a time: the same request twice, then another install,
    // then another difficulty. The expectations below compare them in pairs to show what the seed
    // and the token each depend on.
    auto mine = deal("install-daily-1", 0);
    auto again = deal("install-daily-1", 0);
    auto theirs = deal("install-daily-2", 0);
    auto harder = deal("install-daily-1", 2);
    ASSERT_EQ(mine.seeds.size(), 1u) << mine.body;
    ASSERT_EQ(theirs.seeds.size(), 1u) << theirs.body;
    ASSERT_EQ(harder.seeds.size(), 1u) << harder.body;
    EXPECT_EQ(mine.day, today);
    EXPECT_NE(mine.seeds[0].seed, past.seeds[0].seed) << "a seed of its own each day";
    EXPECT_EQ(theirs.seeds[0].seed, mine.seeds[0].seed) << "the same seed for everyone";
    EXPECT_NE(theirs.seeds[0].token, mine.seeds[0].token) << "a token of its own per install";
    EXPECT_EQ(again.seeds[0].token, mine.seeds[0].token) << "asked again: the same token";
    EXPECT_NE(harder.seeds[0].seed, mine.seeds[0].seed) << "a seed of its own per difficulty";
    mine.seeds[0].daily = true;
    const auto todays = support::recordGame(0, 0, 2, {}, mine.seeds[0]);
    ASSERT_EQ(post(envelope("Today", "install-daily-1", todays.json))->status, 201);
    // A game that is not the day's, ranked today all the same.
    ASSERT_EQ(post(envelope("Everyday", "install-daily-3", tokened(games()[0].json, "install-daily-3")))->status, 201);
    // The day's seed and another install's token on Normal: not that day's seed for Normal.
    auto normal = *replay::read(todays.json).replay;
    normal.difficulty = 1;
    normal.token = theirs.seeds[0].token;
    auto refused = post(envelope("Normal", "install-daily-2", replay::write(normal)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << refused->body;
    EXPECT_NE(refused->body.find("day's seed"), std::string::npos) << refused->body;

    // Returns a value, and a gtest ASSERT can only be used where nothing is returned, so a list
    // that cannot be read is reported with EXPECT and the names come back empty.
    auto names = [&](const std::string& query) {
        std::vector<std::string> out;
        auto res = top(query);
        auto list = res ? rating::readTop(res->body) : std::nullopt;
        EXPECT_TRUE(list) << (res ? res->body : "no answer");
        if (list)
            for (const auto& e : list->entries) out.push_back(e.name);
        return out;
    };
    EXPECT_EQ(names("difficulty=0&day=" + today), std::vector<std::string>{"Today"});
    EXPECT_EQ(names("difficulty=0&day=" + yesterday), std::vector<std::string>{"Yesterday"});
    EXPECT_EQ(names("difficulty=2&day=" + today), std::vector<std::string>{});
    EXPECT_EQ(names("difficulty=0&day=2020-01-01"), std::vector<std::string>{});
    // Three games are stored at this difficulty, but Yesterday and Today are both from
    // install-daily-1, so the list of all time has two entries.
    EXPECT_EQ(names("difficulty=0").size(), 2u) << "all time: each install's best, daily games among them";
    auto own = rating::readTop(top("difficulty=0&day=" + today + "&installId=install-daily-1")->body);
    ASSERT_TRUE(own && own->player);
    EXPECT_EQ(own->player->rank, 1);
    EXPECT_EQ(own->player->score, todays.total);
    // install-daily-3 has a game ranked today, but not a daily one, so it has no place in the
    // day's table.
    EXPECT_NE(top("difficulty=0&day=" + today + "&installId=install-daily-3")->body.find("\"player\":null"),
              std::string::npos);
}

TEST_F(RatingServer, SeedsGoToSoManyNewInstallsPerAddressAndSoManyUnusedPerInstall) {
    start({"--new-installs-per-address", "3", "--unused-seeds-per-install", "7"});
    std::vector<int> statuses;
    // Each of the first three ids is new and uses up one of the address's three places, so the
    // fourth is refused.
    for (const char* id : {"install-new-1", "install-new-2", "install-new-3", "install-new-4"})
        statuses.push_back(deal(id).status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429})) << "the address's fourth new install today";
    auto fourth = deal("install-new-4", 0);
    EXPECT_EQ(fourth.status, 429) << "not the day's seed either";
    EXPECT_FALSE(fourth.retryAfter.empty());
    EXPECT_NE(fourth.body.find("\"error\":"), std::string::npos);

    // install-new-1 already has 5 unused seeds, so of the 7 allowed it gets 7 - 5 = 2 and not the
    // usual five. The next request finds no room at all and is answered 429 instead of with an
    // empty list.
    auto more = deal("install-new-1");
    EXPECT_EQ(more.status, 200) << "a known install is no new one";
    EXPECT_EQ(more.seeds.size(), 2u) << "up to 7 unused";
    auto full = deal("install-new-1");
    EXPECT_EQ(full.status, 429) << full.body;
    EXPECT_FALSE(full.retryAfter.empty());
    EXPECT_EQ(deal("install-new-1", 1).status, 200) << "the day's seed is not held back by unused ones";

    httplib::Client c("127.0.0.1", port_);
    for (const char* body : {"", "{}", "[]", "{\"installId\":\"short\"}", "{\"installId\":\"install-new-1\",\"daily\":true}",
                             "{\"installId\":\"install-new-1\",\"daily\":true,\"difficulty\":3}",
                             "{\"installId\":\"install-new-1\",\"daily\":true,\"difficulty\":10}",
                             "{\"installId\":\"install-new-1\",\"extra\":1}",
                             "{\"installId\":\"install-new-1\",\"installId\":\"install-new-2\"}",
                             "{\"installId\":\"install-new-1\"} {}", "{\"installId\":\"install\\u002dnew-1\"}"}) {
        auto r = c.Post("/rating/v1/seeds", body, "application/json");
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body << " " << r->body;
        EXPECT_NE(r->body.find("\"error\":"), std::string::npos) << body;
    }
}

// The key is made once, readable by its owner only, kept across restarts
// and never written to the log; a key file others can read is refused.
TEST_F(RatingServer, TheSecretFileIsMadeOnceForItsOwnerAloneAndNeverLogged) {
    start();
    const fs::path file = server_->secretFile();
    ASSERT_TRUE(fs::exists(file));
    // Masking with perms::all leaves the plain permission bits, which must be exactly read and
    // write for the owner.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::string key = readAll(file);
    while (!key.empty() && key.back() == '\n') key.pop_back();
    // The key is stored as 64 hex digits, which is 32 bytes; a newline at the end of the file is
    // not part of it.
    EXPECT_EQ(key.size(), 64u);
    auto dealt = deal("install-key-1");
    stop();
    start();
    EXPECT_EQ(readAll(file).substr(0, 64), key) << "the same key after a restart";
    // A token dealt before the restart is good after it.
    const auto game = support::recordGame(0, 0, 1, {}, dealt.seeds[0]);
    // The game was dealt before the restart. Had the server made a new key, the token would no
    // longer check out and this would be 403.
    EXPECT_EQ(post(envelope("Kept", "install-key-1", game.json))->status, 201);
    EXPECT_EQ(server_->log().find(key), std::string::npos);
    stop();

    // Adds read permission for group and others to the file that was good a moment ago. The
    // refusal must name the reason, and the log must not show the key even then.
    fs::permissions(file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    support::RatingServerProcess refused(dir_);
    EXPECT_FALSE(refused.start());
    EXPECT_NE(refused.log().find("can be read by others"), std::string::npos) << refused.log();
    EXPECT_EQ(refused.log().find(key), std::string::npos);
}

TEST(RatingSecret, OnlyARegularFileOfEnoughKeyIsTaken) {
    char tmpl[] = "/tmp/rating-key-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    std::string error;
    auto made = rating::loadOrMakeSecret((dir / "made.key").string(), error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->size(), rating::kSecretBytes);
    // Compares the optionals themselves, so a second call that failed would be reported here as
    // well.
    EXPECT_EQ(rating::loadOrMakeSecret((dir / "made.key").string(), error), made) << "read back, not made again";
    auto other = rating::loadOrMakeSecret((dir / "other.key").string(), error);
    ASSERT_TRUE(other);
    EXPECT_NE(*other, *made) << "each from the random source";

    // Limits the file to its owner, so the cases below are refused for what is in them and not for
    // who can read them.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
        return (dir / name).string();
    };
    // The link leads to a good key, so it is refused for being a link. The folder gets owner-only
    // permissions for the same purpose: its kind is then the only thing wrong with it.
    fs::create_symlink(dir / "made.key", dir / "link.key");
    fs::create_directory(dir / "folder.key");
    fs::permissions(dir / "folder.key", fs::perms::owner_all);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"too short", write("short.key", std::string(62, 'a')), "fewer than"},
        {"not hex", write("text.key", std::string(64, 'z')), "not hex"},
        {"a symbolic link", (dir / "link.key").string(), "cannot read"},
        {"a folder", (dir / "folder.key").string(), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a reason left over from the one before cannot match.
        error.clear();
        EXPECT_FALSE(rating::loadOrMakeSecret(c.path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// A PostgreSQL of its own in a temporary folder, on a free port of
// 127.0.0.1; as root the server runs as "nobody" (PostgreSQL refuses root).
class Postgres {
public:
    // Sets up and starts the database in one go. Whatever fails puts its reason in why_ and
    // returns early. url_ is filled last, so up() is true only once the server accepts
    // connections, and the tests skip with why() otherwise.
    Postgres() {
        char tmpl[] = "/tmp/rating-pg-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // With the error code given, a folder that does not exist makes an empty range instead of
        // throwing. If several versions are installed, the last one the directory lists is used.
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec_))
            if (fs::exists(e.path() / "bin" / "initdb")) bin_ = e.path() / "bin";
        if (bin_.empty()) {
            why_ = "no PostgreSQL under /usr/lib/postgresql";
            return;
        }
        std::string as;
        if (geteuid() == 0) {
            passwd* pw = getpwnam("nobody");
            // mkdtemp makes a folder only its owner can enter. Both programs run as nobody in this
            // case, so the folder has to belong to nobody before initdb writes there.
            if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why_ = "running as root and cannot hand the folder to nobody";
                return;
            }
            as = "runuser -u nobody -- ";
        }
        port_ = freePort();
        const std::string data = (dir_ / "data").string(), log = (dir_ / "log").string();
        // "-A trust" asks for no password, which is why the URL below has none. The output goes to
        // a file outside the data folder, because initdb wants that folder empty, and because why_
        // quotes the file on a failure.
        std::string init = as + (bin_ / "initdb").string() + " -D " + data + " -A trust -U rating -E UTF8 --no-sync >" +
                           (dir_ / "initdb.log").string() + " 2>&1";
        // "-w" makes pg_ctl return only when the server takes connections, and "-t 30" gives up
        // after 30 seconds, so the tests need no waiting of their own. "-k" puts the Unix socket
        // in the temporary folder and not in a system one.
        std::string run = as + (bin_ / "pg_ctl").string() + " -D " + data + " -l " + log + " -w -t 30 -o \"-p " +
                          std::to_string(port_) + " -k " + dir_.string() +
                          " -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null 2>&1";
        if (std::system(init.c_str()) != 0) {
            why_ = "initdb failed: " + readAll(dir_ / "initdb.log");
            return;
        }
        if (std::system(run.c_str()) != 0) {
            why_ = "pg_ctl start failed: " + readAll(log);
            return;
        }
        startCommand_ = run;
        // The immediate mode ends the server without a clean shutdown, which both the destructor
        // and the test of an outage use. The next start then recovers from the log as after a
        // crash.
        stopCommand_ = as + (bin_ / "pg_ctl").string() + " -D " + data + " -m immediate stop >/dev/null 2>&1";
        url_ = "postgresql://rating@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }
    // stopCommand_ is set only after a successful start, so an object whose set-up failed just
    // removes its folder.
    ~Postgres() {
        if (!stopCommand_.empty()) (void)std::system(stopCommand_.c_str());
        fs::remove_all(dir_, ec_);
    }
    bool up() const { return !url_.empty(); }
    // Stopped at once, as a crash or a cut network would; started again on the same port.
    bool stop() { return std::system(stopCommand_.c_str()) == 0; }
    bool start() { return std::system(startCommand_.c_str()) == 0; }
    const std::string& why() const { return why_; }
    const std::string& url() const { return url_; }

private:
    // Binding to port 0 makes the kernel choose a free one, and getsockname tells which. The
    // socket is closed again so that PostgreSQL can take the port.
    static int freePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        return ntohs(a.sin_port);
    }
    fs::path dir_, bin_;
    std::error_code ec_;
    int port_ = 0;
    std::string url_, why_, startCommand_, stopCommand_;
};

TEST_F(RatingServer, OnPostgresqlAutoplayGamesAreRankedAndForgedOnesLeaveNothing) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    const auto& g = games();
    start({"--db", pg.url()});
    rating::PostgresStore store(pg.url());
    ASSERT_TRUE(store.ok()) << store.error();
    for (size_t i = 0; i < 2; ++i) {
        const std::string id = "install-pg-" + std::to_string(i);
        // The token is made with the server's key file and through a store on the same PostgreSQL,
        // since a token has to be known to the database the server asks.
        auto res = post(envelope("Pg " + std::to_string(i), id, support::tokened(store, server_->secretFile(), g[i].json, id)));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 201) << res->body;
        EXPECT_NE(res->body.find("\"score\":" + std::to_string(g[i].total) + ","), std::string::npos) << res->body;
        // The first game is alone and ranks 1. The second ranks 1 as well if its total is at least
        // as high, because a tie shares the rank, and 2 if it is lower.
        const int rank = i == 0 || g[1].total >= g[0].total ? 1 : 2;
        EXPECT_NE(res->body.find("\"rank\":" + std::to_string(rank) + "}"), std::string::npos) << res->body;
    }
    // Gives the cheating install a good token first and raises the claimed score afterwards, so
    // the refusal is 422 for the score and not one about the token.
    auto r = *replay::read(support::tokened(store, server_->secretFile(), g[2].json, "install-pg-cheat")).replay;
    r.score += 1;
    auto forged = post(envelope("Cheat", "install-pg-cheat", replay::write(r)));
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 422) << forged->body;

    auto t = top("difficulty=0");
    ASSERT_TRUE(t);
    // On equal totals the earlier game is listed first, so >= picks game 0. Its id is then 0 + 1 =
    // 1.
    size_t first = g[0].total >= g[1].total ? 0 : 1;
    EXPECT_EQ(t->body.find("{\"entries\":[{\"rank\":1,\"id\":" + std::to_string(first + 1) + ",\"name\":\"Pg " +
                           std::to_string(first) + "\",\"score\":" + std::to_string(g[first].total)),
              0u)
        << t->body;
    EXPECT_EQ(t->body.find("Cheat"), std::string::npos);
    EXPECT_EQ(store.gameCount(), 2);
    // Dealt seeds and the day's seed come from the same tables there.
    auto dealt = deal("install-pg-deal");
    EXPECT_EQ(dealt.status, 200) << dealt.body;
    EXPECT_EQ(dealt.seeds.size(), 5u);
    auto daily = deal("install-pg-deal", 1);
    ASSERT_EQ(daily.seeds.size(), 1u) << daily.body;
    EXPECT_EQ(deal("install-pg-deal", 1).seeds[0].token, daily.seeds[0].token) << "asked again: the same token";
}

// A database that stops answering is an outage, not an empty world: every
// route answers 503 with Retry-After and says why in the log, and the server
// answers again once the database is back.
TEST_F(RatingServer, APostgresqlMadeUnreachableMidRunAnswers503AndRecovers) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    start({"--db", pg.url()});
    rating::PostgresStore store(pg.url());
    ASSERT_TRUE(store.ok()) << store.error();
    const auto& g = games();
    // Made while the database still answers, because making a token writes to it. The same text is
    // posted twice, once during the outage and once after it.
    const std::string waiting = support::tokened(store, server_->secretFile(), g[0].json, "install-pg-down");
    ASSERT_EQ(top("difficulty=0")->status, 200);

    ASSERT_TRUE(pg.stop());
    // Being a lambda, a failed ASSERT in it ends only that one check, and the other routes are
    // still tried. The last line tells an outage from a true answer: a client must not be shown an
    // empty list as if nobody had played.
    auto expect503 = [](const httplib::Result& res, const char* what) {
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 503) << what << ": " << res->body;
        EXPECT_FALSE(res->get_header_value("Retry-After").empty()) << what;
        EXPECT_NE(res->body.find("\"error\":"), std::string::npos) << what << ": " << res->body;
        EXPECT_EQ(res->body.find("entries"), std::string::npos) << what << ": never an empty list";
    };
    expect503(top("difficulty=0"), "top");
    expect503(top("difficulty=0&day=" + rating::utcDay(std::time(nullptr))), "the day's top");
    expect503(get("/rating/v1/games/1/replay"), "a replay");
    {
        httplib::Client c("127.0.0.1", port_);
        expect503(c.Post("/rating/v1/seeds", "{\"installId\":\"install-pg-down\"}", "application/json"), "seeds");
    }
    expect503(post(envelope("Down", "install-pg-down", waiting)), "a game");
    EXPECT_NE(server_->log().find("rating-server: database error"), std::string::npos) << server_->log();
    // No token could be looked up, so no replay may have been started: the game is put off with
    // 503, neither played nor lost.
    EXPECT_EQ(plays(server_->log()), 0) << "a token that cannot be checked is not played";

    ASSERT_TRUE(pg.start());
    auto back = top("difficulty=0");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200) << back->body;
    // The server was not restarted, so it has to find its way back to the database by itself. That
    // the game is ranked now shows the attempt during the outage did not use up its token.
    auto sent = post(envelope("Back", "install-pg-down", waiting));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 201) << sent->body;
}

// The store on either database: ties, each install's best, game ids, a token
// used once, a daily game once per install, day and difficulty.
void checkStore(rating::RatingStore& store) {
    int digest = 0;
    // Makes a game together with the dealt token it needs, and keeps that token in the store
    // first. The counter gives every game a digest of its own, and the same number goes into the
    // replay text, so the fourth game made reads back as {"game":4}.
    auto game = [&](const char* id, long long score, const char* date, const char* day = "") {
        rating::Game g;
        g.installId = id;
        g.name = std::string("name-") + id;
        g.score = score;
        g.date = date;
        g.day = day;
        g.tokenDigest = "digest-" + std::to_string(++digest);
        rating::DealtToken t;
        t.digest = g.tokenDigest;
        t.seed = 5;
        t.dealtAt = 1000;
        EXPECT_EQ(store.keepDealt(id, "127.0.0.1", "2026-01-01", {t}), "");
        g.replayJson = "{\"game\":" + std::to_string(digest) + "}";
        return g;
    };
    auto rankOf = [&](const rating::Game& g) {
        auto a = store.add(g);
        EXPECT_EQ(a.outcome, rating::Added::Ranked) << a.error;
        return a.rank;
    };
    // Traced by bests: a has 100 and ranks 1; b ties with 100 and ranks 1 too; c has 50 with two
    // installs above it and ranks 3. Its 20 changes nothing, and its 150 then puts it above both.
    EXPECT_EQ(rankOf(game("a", 100, "2026-01-01")), 1);
    EXPECT_EQ(rankOf(game("b", 100, "2026-01-02")), 1) << "a tie shares the rank";
    EXPECT_EQ(rankOf(game("c", 50, "2026-01-03")), 3);
    EXPECT_EQ(rankOf(game("c", 20, "2026-01-04")), 3) << "a weaker game keeps the install's best";
    EXPECT_EQ(rankOf(game("c", 150, "2026-01-05")), 1);
    auto top = store.top(0, 2);
    ASSERT_FALSE(top.failed()) << top.error;
    ASSERT_EQ(top.value.size(), 2u);
    EXPECT_EQ(top.value[0].name, "name-c");
    // The 150 was the fifth game added, and the entry must carry that game's id, not the id of c's
    // first game, which was the third.
    EXPECT_EQ(top.value[0].id, 5) << "the best's own game";
    EXPECT_EQ(top.value[1].name, "name-a") << "of equal scores the earlier first";
    EXPECT_EQ(top.value[1].rank, 2);
    EXPECT_EQ(top.value[1].id, 1);
    auto all = store.top(0, 100);
    ASSERT_EQ(all.value.size(), 3u);
    // The third entry is b, level with a at 100 points. Only c stands above them, so both have
    // rank 2 and no one has rank 3.
    EXPECT_EQ(all.value[2].rank, 2);
    EXPECT_EQ(store.gameCount(), 5);
    EXPECT_TRUE(store.top(1, 10).value.empty());
    EXPECT_EQ(store.replay(4).value, std::optional<std::string>("{\"game\":4}")) << "a weaker game is kept to watch";
    EXPECT_FALSE(store.replay(99).value);
    // A game that does not exist is an empty value and not a failure; the server needs the
    // difference to answer 404 for the one and 503 for the other.
    EXPECT_FALSE(store.replay(99).failed());

    // The same token again stores nothing.
    auto again = game("d", 500, "2026-01-06");
    ASSERT_EQ(store.add(again).outcome, rating::Added::Ranked);
    EXPECT_EQ(store.add(again).outcome, rating::Added::TokenUsed);
    EXPECT_EQ(store.gameCount(), 6);

    // The daily table: the first daily game of the install, day and difficulty only.
    // The rank said is the all-time one, where d, c, a and b stand higher.
    EXPECT_EQ(rankOf(game("e", 70, "2026-01-07T10:00:00Z", "2026-01-07")), 5);
    EXPECT_EQ(rankOf(game("f", 80, "2026-01-07T11:00:00Z", "2026-01-07")), 5);
    // The token is new, so what refuses this game is the daily rule: e already has a daily game
    // for this day and difficulty. The 900 must not be stored, or the checks of e's score and of
    // the count below would fail.
    EXPECT_EQ(store.add(game("e", 900, "2026-01-07T12:00:00Z", "2026-01-07")).outcome, rating::Added::DailyPlayed);
    EXPECT_EQ(rankOf(game("e", 60, "2026-01-08T10:00:00Z", "2026-01-08")), 6) << "e's best is still its 70";
    auto day = store.dailyTop("2026-01-07", 0, 10);
    ASSERT_FALSE(day.failed()) << day.error;
    ASSERT_EQ(day.value.size(), 2u) << "daily games of the day only";
    EXPECT_EQ(day.value[0].name, "name-f");
    EXPECT_EQ(day.value[1].name, "name-e");
    EXPECT_EQ(day.value[1].score, 70);
    EXPECT_EQ(day.value[1].rank, 2);
    // Six games were stored before it, five in the first part and one of d, so e's first daily
    // game has id 7.
    EXPECT_EQ(day.value[1].id, 7);
    auto own = store.dailyStanding("e", "2026-01-07", 0);
    ASSERT_TRUE(own.value);
    EXPECT_EQ(own.value->rank, 2);
    EXPECT_FALSE(store.dailyStanding("a", "2026-01-07", 0).value) << "no daily game that day";
    EXPECT_TRUE(store.dailyPlayed("e", "2026-01-07", 0).value);
    EXPECT_FALSE(store.dailyPlayed("e", "2026-01-07", 1).value);
    EXPECT_EQ(store.dailyTop("2026-01-08", 0, 10).value.size(), 1u);
    // Five, then one of d, then e, f and e again on the next day make 9. The used token and the
    // second daily game added nothing.
    EXPECT_EQ(store.gameCount(), 9);
    auto used = store.dealt("digest-1");
    ASSERT_TRUE(used.value);
    EXPECT_TRUE(used.value->used);
    EXPECT_EQ(used.value->installId, "a");
}

TEST(RatingStore, OnSqliteRanksKeepsBestsAndUsesEachTokenOnce) {
    char tmpl[] = "/tmp/rating-store-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    {
        // The inner scope closes the store before its folder is removed.
        rating::SqliteStore store((dir / "r.sqlite").string());
        ASSERT_TRUE(store.ok()) << store.error();
        checkStore(store);
    }
    fs::remove_all(dir);
}

TEST(RatingStore, OnPostgresqlRanksKeepsBestsAndUsesEachTokenOnce) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    rating::PostgresStore store(pg.url());
    ASSERT_TRUE(store.ok()) << store.error();
    checkStore(store);
}

// A database an older server made, without game ids in its best table: the
// server opens it, and its bests get the ids of their games.
constexpr const char* kOlderDatabase =
    "CREATE TABLE games (id INTEGER PRIMARY KEY, install_id TEXT NOT NULL, name TEXT NOT NULL,"
    " difficulty INTEGER NOT NULL, score INTEGER NOT NULL, created TEXT NOT NULL, address TEXT NOT NULL,"
    " replay TEXT NOT NULL);"
    " CREATE TABLE best (install_id TEXT NOT NULL, difficulty INTEGER NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, created TEXT NOT NULL, PRIMARY KEY (install_id, difficulty));"
    " INSERT INTO games VALUES (1,'old-install','Old',0,40,'2026-01-01','a','{}'),"
    " (2,'old-install','Old',0,90,'2026-01-02','a','{}'), (3,'old-other','Other',0,90,'2026-01-03','a','{}');"
    " INSERT INTO best VALUES ('old-install',0,'Old',90,'2026-01-02'), ('old-other',0,'Other',90,'2026-01-03');";

// old-install has games of 40 and 90 points, and its best of 90 must point to game 2, not game 1.
// old-other also has 90, in game 3, so matching on the score alone could pick the wrong install's
// game. Of the two equal scores the earlier one is listed first.
void expectOldBestsWithTheirGames(rating::RatingStore& store) {
    auto top = store.top(0, 10);
    ASSERT_EQ(top.value.size(), 2u) << top.error;
    EXPECT_EQ(top.value[0].id, 2);
    EXPECT_EQ(top.value[0].score, 90);
    EXPECT_EQ(top.value[1].id, 3) << "the game of its own install";
}

TEST(RatingStore, AnOlderSqliteDatabaseGetsGameIds) {
    char tmpl[] = "/tmp/rating-store-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    const std::string path = (dir / "old.sqlite").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kOlderDatabase, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the store opens the same file, so the old tables are all the store finds.
    sqlite3_close(db);
    {
        rating::SqliteStore store(path);
        ASSERT_TRUE(store.ok()) << store.error();
        expectOldBestsWithTheirGames(store);
    }
    fs::remove_all(dir);
}

TEST(RatingStore, AnOlderPostgresqlDatabaseGetsGameIds) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    PGconn* c = PQconnectdb(pg.url().c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    // PQexec runs all the statements of the string as one transaction and returns the result of
    // the last, or of the one that failed, so a single check covers the whole script.
    PGresult* r = PQexec(c, kOlderDatabase);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    rating::PostgresStore store(pg.url());
    ASSERT_TRUE(store.ok()) << store.error();
    expectOldBestsWithTheirGames(store);
}

// The shared table of names, posted with a real game: the server takes what
// the rule accepts, in its NFC spelling, and refuses the rest as a bad
// request, before it plays anything (the name prompt's test types the same).
TEST_F(RatingServer, TheNameTableIsWhatTheServerTakes) {
    start({"--per-address", "1000", "--per-install", "1000"});
    const auto& game = games()[0];
    std::set<std::string> kept;
    int n = 0;
    for (const auto& c : support::nameCases()) {
        SCOPED_TRACE(c.what);
        // A fresh install for each name, because the top list shows one entry per install and
        // would otherwise hide most of the accepted names.
        const std::string id = "install-name-" + std::to_string(++n);
        auto res = post(envelope(c.name, id, tokened(game.json, id)));
        ASSERT_TRUE(res);
        if (c.fault == rating::NameFault::None) {
            EXPECT_EQ(res->status, 201) << res->body;
            // An empty normal form in the table means that the name is already in its normal
            // spelling and is kept as it was sent.
            kept.insert(c.normal.empty() ? c.name : c.normal);
        } else {
            EXPECT_EQ(res->status, 400);
            EXPECT_NE(res->body.find("name"), std::string::npos) << res->body;
        }
    }
    // 100 is the most the list gives, so the comparison below needs the accepted names of the
    // table to stay within that.
    auto t = top("difficulty=0&limit=100");
    ASSERT_TRUE(t);
    auto list = rating::readTop(t->body);
    ASSERT_TRUE(list) << t->body;
    std::set<std::string> listed;
    for (const auto& e : list->entries) listed.insert(e.name);
    EXPECT_EQ(listed, kept);
}

TEST(RatingNames, OneToSixteenPrintableCharactersInEitherLanguage) {
    // The limit counts characters and not bytes: sixteen Cyrillic letters pass with their 32
    // bytes, and a seventeenth is refused. The string with the right-to-left override is split in
    // two because the "b" after \xae is a hex digit and would be read into the escape.
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"Player", true},
        {"Игрок", true},
        {"ИгрокИгрокИгрокИ", true},  // 16 Cyrillic letters, 32 bytes
        {"ИгрокИгрокИгрокИг", false},
        {"a b", true},
        {"", false},
        {"   ", false},
        {"a\tb", false},
        {"a\x7f", false},
        {"a\xc2\x85", false},         // C1 next line
        {"a\xe2\x80\xae" "b", false},  // right-to-left override
        {"a\xe2\x80\xa8", false},      // line separator
        {"\xff\xfe", false},           // not UTF-8
        {"\xc0\xaf", false},           // overlong
        {"\xed\xa0\x80", false},       // a surrogate
        {"quote\"and\\", true},
    };
    for (const auto& c : cases) EXPECT_EQ(rating::nameError(c.name).empty(), c.ok) << c.name;
}

// A store that lets another deal be kept between a deal's reading of its
// room and its keeping (another copy of the server on the same database).
class DealInBetween : public rating::RatingStore {
public:
    // Keeps a reference to the inner store, which must outlive this object. Every call goes
    // straight through to it except for keepDealtWithin(), which runs the other deal first.
    DealInBetween(rating::RatingStore& inner, std::function<void()> between)
        : inner_(inner), between_(std::move(between)) {}
    rating::Added add(const rating::Game& g) override { return inner_.add(g); }
    rating::Stored<std::vector<rating::TopEntry>> top(int d, int l) override { return inner_.top(d, l); }
    rating::Stored<std::optional<rating::Ranked>> standing(const std::string& i, int d) override {
        return inner_.standing(i, d);
    }
    rating::Stored<std::vector<rating::TopEntry>> dailyTop(const std::string& day, int d, int l) override {
        return inner_.dailyTop(day, d, l);
    }
    rating::Stored<std::optional<rating::Ranked>> dailyStanding(const std::string& i, const std::string& day,
                                                               int d) override {
        return inner_.dailyStanding(i, day, d);
    }
    rating::Stored<std::optional<std::string>> replay(long long id) override { return inner_.replay(id); }
    rating::Stored<rating::DealRoom> dealRoom(const std::string& i, const std::string& a, const std::string& day,
                                              std::int64_t since) override {
        return inner_.dealRoom(i, a, day, since);
    }
    rating::KeptDeal keepDealtWithin(const std::string& i, const std::string& a, const std::string& day,
                                     const std::vector<rating::DealtToken>& tokens,
                                     const rating::DealCaps& caps) override {
        // The function is taken out of between_ before it is called, so it runs once, even if the
        // dealer tries to keep its tokens a second time.
        if (auto b = std::exchange(between_, nullptr)) b();
        return inner_.keepDealtWithin(i, a, day, tokens, caps);
    }
    rating::Stored<std::optional<rating::DealtToken>> dealt(const std::string& digest) override {
        return inner_.dealt(digest);
    }
    rating::Stored<std::optional<rating::DealtToken>> dealtDaily(const std::string& i, const std::string& day,
                                                                 int d) override {
        return inner_.dealtDaily(i, day, d);
    }
    rating::Stored<bool> dailyPlayed(const std::string& i, const std::string& day, int d) override {
        return inner_.dailyPlayed(i, day, d);
    }
    long long gameCount() override { return inner_.gameCount(); }

private:
    rating::RatingStore& inner_;
    std::function<void()> between_;
};

// Two deals at once on one database: the second is kept after the first
// read its room. Each limit holds; what is left of it is dealt.
void checkDealsAtOnce(const std::function<std::unique_ptr<rating::RatingStore>()>& connect) {
    const rating::TokenSigner signer(std::string(32, 's'));
    const std::int64_t now = 1'800'000'000;
    // In each case the outer deal reads its room first and the other one is kept before it. With 1
    // new install allowed, the other takes the place and the outer gets 429. With 5 unused
    // allowed, the other takes all 5 and nothing is left. With 7 allowed, the other takes 5 and
    // the outer is still dealt 7 - 5 = 2.
    struct Case {
        const char* what;
        int newInstalls, unused;
        const char *first, *second;  // installs, from one address
        int firstStatus;
        size_t firstSeeds;
        const char* reason;
    } cases[] = {
        {"the address's last new install", 1, 50, "install-first-a", "install-second-a", 429, 0, "new installs"},
        {"the install's last unused seeds", 20, 5, "install-both-b", "install-both-b", 429, 0, "unused seeds"},
        {"what is left of them", 20, 7, "install-both-c", "install-both-c", 200, 2, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two connections to one database stand for two copies of the server. The limits therefore
        // have to hold in the database, since neither dealer can see what the other has in memory.
        auto mine = connect(), theirs = connect();
        ASSERT_TRUE(mine && theirs);
        rating::DealerLimits limits;
        limits.newInstallsPerAddressPerDay = c.newInstalls;
        limits.unusedPerInstall = c.unused;
        // Every case has an address of its own, because the cases share one database and the new
        // installs of an earlier case would count against a later one.
        const std::string address = "10.0.0." + std::to_string(++n);
        rating::SeedDealer other(*theirs, signer, limits);
        rating::Answer between;
        // The other deal runs inside the outer deal's call and leaves its answer in between, which
        // is declared first so that it is there when the function writes to it.
        DealInBetween store(*mine, [&] {
            between = other.deal(std::string("{\"installId\":\"") + c.second + "\"}", address, now);
        });
        rating::SeedDealer dealer(store, signer, limits);
        auto first = dealer.deal(std::string("{\"installId\":\"") + c.first + "\"}", address, now);
        EXPECT_EQ(between.status, 200) << between.body;
        EXPECT_EQ(first.status, c.firstStatus) << first.body;
        EXPECT_NE(first.body.find(c.reason), std::string::npos) << first.body;
        if (c.firstStatus == 200) {
            auto seeds = rating::readSeeds(first.body);
            ASSERT_TRUE(seeds) << first.body;
            EXPECT_EQ(seeds->seeds.size(), c.firstSeeds) << first.body;
        }
        // Asks the database itself, over the other connection, what is unused within the last 14
        // days, so the limit is checked on what was kept and not only on what the answers said.
        auto room = theirs->dealRoom(c.first, address, rating::utcDay(now), now - 14 * 86400);
        ASSERT_FALSE(room.failed()) << room.error;
        EXPECT_LE(room.value.unused, c.unused) << "kept past the limit";
    }
}

TEST(SeedDealing, DealsAtOnceOnOneSqliteFileKeepToTheLimits) {
    char tmpl[] = "/tmp/rating-deals-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    const std::string path = (dir / "deals.sqlite").string();
    // Each call opens the same file anew, which gives the check its separate connections.
    checkDealsAtOnce([&] { return std::make_unique<rating::SqliteStore>(path); });
    fs::remove_all(dir);
}

TEST(SeedDealing, DealsAtOnceOnOnePostgresqlKeepToTheLimits) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    checkDealsAtOnce([&] { return std::make_unique<rating::PostgresStore>(pg.url()); });
}

}  // namespace
