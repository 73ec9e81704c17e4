// The rating server, the real binary on 127.0.0.1 with its SQLite file:
// autoplay games are played again, stored and ranked by the score the server
// computed; forged and hostile submissions are refused and nothing of them
// is stored.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PostgresStore.h"
#include "SqliteStore.h"
#include "game/RatingWire.h"
#include "support/NameCases.h"
#include "support/RatingServerProcess.h"
#include "game/Replay.h"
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

std::string envelope(const std::string& name, const std::string& id, const std::string& replay) {
    return "{\"name\":" + rating::jsonString(name) + ",\"installId\":\"" + id + "\",\"replay\":" + replay + "}";
}

// A few games recorded once for the whole file.
const std::vector<support::RecordedGame>& games() {
    static std::vector<support::RecordedGame> g = [] {
        std::vector<support::RecordedGame> v;
        for (std::uint64_t seed : {41u, 42u, 43u}) v.push_back(support::recordGame(0, 0, seed));
        return v;
    }();
    return g;
}

class RatingServer : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rating-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        db_ = dir_ / "rating.sqlite";
    }
    void TearDown() override {
        stop();
        fs::remove_all(dir_);
    }

    void start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--origin", "http://page.test"});
        server_ = std::make_unique<support::RatingServerProcess>(dir_);
        ASSERT_TRUE(server_->start(args)) << server_->log();
        port_ = server_->port();
    }
    void stop() {
        if (server_) server_->stop();
    }
    httplib::Result post(const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c.Post("/rating/v1/games", body, "application/json");
    }
    httplib::Result top(const std::string& query) {
        httplib::Client c("127.0.0.1", port_);
        return c.Get(("/rating/v1/top?" + query).c_str());
    }
    long long stored() {
        rating::SqliteStore s(db_.string());
        return s.gameCount();
    }
    // The answer to raw bytes on a fresh connection, within `wait`.
    std::string raw(const std::string& bytes, std::chrono::milliseconds wait = 3000ms, bool closeWrite = false) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (closeWrite) shutdown(fd, SHUT_WR);
        std::string got;
        auto until = std::chrono::steady_clock::now() + wait;
        char buf[4096];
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
        auto res = post(envelope("Игрок " + id.substr(id.size() - 1), id, game->json));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 201) << res->body;
        EXPECT_NE(res->body.find("\"score\":" + std::to_string(game->total) + ","), std::string::npos) << res->body;
    }
    size_t best = 0, worst = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].total > g[best].total) best = i;
        if (g[i].total < g[worst].total) worst = i;
    }
    ASSERT_NE(best, worst) << "the seeds give games of different totals";
    auto again = post(envelope("Second try", "install-000" + std::to_string(best), g[worst].json));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 201) << again->body;
    EXPECT_NE(again->body.find("\"rank\":1}"), std::string::npos) << "its best still ranks first: " << again->body;

    auto t = top("difficulty=0&limit=10");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, 200);
    const std::string& body = t->body;
    EXPECT_EQ(body.find("{\"entries\":[{\"rank\":1,\"name\":\"Игрок " + std::to_string(best) +
                        "\",\"score\":" + std::to_string(g[best].total) + ",\"date\":\""),
              0u)
        << body;
    EXPECT_EQ(body.find("Second try"), std::string::npos) << "one entry per install, its best";
    size_t entries = 0;
    for (size_t at = body.find("\"rank\""); at != std::string::npos; at = body.find("\"rank\"", at + 1)) ++entries;
    EXPECT_EQ(entries, 3u);
    EXPECT_EQ(stored(), 4);
    auto other = top("difficulty=1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "{\"entries\":[]}");
}

TEST_F(RatingServer, ForgedAndHostileSubmissionsAreRefusedAndNothingIsStored) {
    const std::string good = games()[0].json;
    auto r = *replay::read(good).replay;
    auto changed = [&](auto change) {
        replay::Replay c = r;
        change(c);
        return replay::write(c);
    };
    const std::string moreScore = changed([](replay::Replay& c) { c.score += 10; });
    const std::string otherStrike = changed([](replay::Replay& c) {
        auto& s = std::get<replay::Strike>(c.moves[0]);
        s = replay::Strike::of(s.angle() + 2.0f, s.power());
    });
    const std::string continued = changed([](replay::Replay& c) { c.continued = true; });
    start({"--per-address", "1000"});
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"a changed score", envelope("Cheat", "install-forge1", moreScore), 422, "claimed score"},
        {"a changed strike", envelope("Cheat", "install-forge2", otherStrike), 422, ""},
        {"a continued game", envelope("Cheat", "install-forge3", continued), 422, "continued"},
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
    std::string cut = raw("POST /rating/v1/games HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body.substr(0, 100),
                          3000ms, true);
    EXPECT_EQ(cut.find("HTTP/1.1 201"), std::string::npos) << cut;

    auto t = top("difficulty=0");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->body, "{\"entries\":[]}");
    EXPECT_EQ(stored(), 0);
    // And the server still ranks an honest game.
    auto fine = post(envelope("Honest", "install-honest", good));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 201) << fine->body;
}

TEST_F(RatingServer, SubmissionsPerAddressAndPerInstallAreLimited) {
    start({"--per-address", "3", "--per-install", "2"});
    const std::string good = games()[1].json;
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(post(envelope("Same", "install-same1", good))->status);
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 429})) << "the install's third within a minute";
    auto res = post(envelope("Other", "install-other", good));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429) << "the address's fourth within a minute";
    EXPECT_FALSE(res->get_header_value("Retry-After").empty());
    EXPECT_EQ(stored(), 2);
}

TEST_F(RatingServer, TheTopListChecksItsQueryAndCorsNamesOnlyThePagesOrigin) {
    start();
    for (const char* q : {"", "difficulty=3", "difficulty=-1", "difficulty=0&limit=0", "difficulty=0&limit=101",
                          "difficulty=0&limit=ten", "difficulty=00000001"}) {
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

    std::string forged = g[0].json;
    const std::string claim = "\"score\":" + std::to_string(g[0].total);
    forged.replace(forged.find(claim), claim.size(), "\"score\":" + std::to_string(g[0].total + 1));
    const httplib::Headers page = {{"Origin", "http://page.test"}};
    for (const auto& [body, status] : std::vector<std::pair<std::string, int>>{
             {envelope("Player", "install-cors-1", g[0].json), 201},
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
    for (size_t i = 0; i < g.size(); ++i) ASSERT_EQ(post(envelope("P", "install-own-" + std::to_string(i), g[i].json))->status, 201);
    size_t worst = 0;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].total < g[worst].total) worst = i;
    auto t = top("difficulty=0&limit=1&installId=install-own-" + std::to_string(worst));
    ASSERT_TRUE(t);
    auto list = rating::readTop(t->body);
    ASSERT_TRUE(list) << t->body;
    EXPECT_EQ(list->entries.size(), 1u);
    ASSERT_TRUE(list->player) << t->body;
    EXPECT_EQ(list->player->rank, 3);
    EXPECT_EQ(list->player->score, g[worst].total);
    EXPECT_NE(top("difficulty=0&installId=nobody-here")->body.find("\"player\":null"), std::string::npos);
    EXPECT_NE(top("difficulty=1&installId=install-own-0")->body.find("\"player\":null"), std::string::npos);
    EXPECT_EQ(top("difficulty=0&installId=bad")->status, 400);
    EXPECT_EQ(top("difficulty=0&installId=a%22b%3Bcdefgh")->status, 400);
}

// A PostgreSQL of its own in a temporary folder, on a free port of
// 127.0.0.1; as root the server runs as "nobody" (PostgreSQL refuses root).
class Postgres {
public:
    Postgres() {
        char tmpl[] = "/tmp/rating-pg-XXXXXX";
        dir_ = mkdtemp(tmpl);
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec_))
            if (fs::exists(e.path() / "bin" / "initdb")) bin_ = e.path() / "bin";
        if (bin_.empty()) {
            why_ = "no PostgreSQL under /usr/lib/postgresql";
            return;
        }
        std::string as;
        if (geteuid() == 0) {
            passwd* pw = getpwnam("nobody");
            if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why_ = "running as root and cannot hand the folder to nobody";
                return;
            }
            as = "runuser -u nobody -- ";
        }
        port_ = freePort();
        const std::string data = (dir_ / "data").string(), log = (dir_ / "log").string();
        std::string init = as + (bin_ / "initdb").string() + " -D " + data + " -A trust -U rating -E UTF8 --no-sync >" +
                           (dir_ / "initdb.log").string() + " 2>&1";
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
        stopCommand_ = as + (bin_ / "pg_ctl").string() + " -D " + data + " -m immediate stop >/dev/null 2>&1";
        url_ = "postgresql://rating@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }
    ~Postgres() {
        if (!stopCommand_.empty()) (void)std::system(stopCommand_.c_str());
        fs::remove_all(dir_, ec_);
    }
    bool up() const { return !url_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& url() const { return url_; }

private:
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
    std::string url_, why_, stopCommand_;
};

TEST_F(RatingServer, OnPostgresqlAutoplayGamesAreRankedAndForgedOnesLeaveNothing) {
    Postgres pg;
    if (!pg.up()) GTEST_SKIP() << "PostgreSQL cannot start here, so this test is skipped: " << pg.why();
    const auto& g = games();
    start({"--db", pg.url()});
    for (size_t i = 0; i < 2; ++i) {
        auto res = post(envelope("Pg " + std::to_string(i), "install-pg-" + std::to_string(i), g[i].json));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 201) << res->body;
        EXPECT_NE(res->body.find("\"score\":" + std::to_string(g[i].total) + ","), std::string::npos) << res->body;
        const int rank = i == 0 || g[1].total >= g[0].total ? 1 : 2;
        EXPECT_NE(res->body.find("\"rank\":" + std::to_string(rank) + "}"), std::string::npos) << res->body;
    }
    auto r = *replay::read(g[2].json).replay;
    r.score += 1;
    auto forged = post(envelope("Cheat", "install-pg-cheat", replay::write(r)));
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 422) << forged->body;

    auto t = top("difficulty=0");
    ASSERT_TRUE(t);
    size_t first = g[0].total >= g[1].total ? 0 : 1;
    EXPECT_EQ(t->body.find("{\"entries\":[{\"rank\":1,\"name\":\"Pg " + std::to_string(first) + "\",\"score\":" +
                           std::to_string(g[first].total)),
              0u)
        << t->body;
    EXPECT_EQ(t->body.find("Cheat"), std::string::npos);
    rating::PostgresStore store(pg.url());
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ(store.gameCount(), 2);
}

TEST(RatingStore, EqualScoresShareARankAndAnInstallKeepsItsBest) {
    char tmpl[] = "/tmp/rating-store-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    {
        rating::SqliteStore store((dir / "r.sqlite").string());
        ASSERT_TRUE(store.ok()) << store.error();
        auto game = [](const char* id, long long score, const char* date) {
            rating::Game g;
            g.installId = id;
            g.name = std::string("name-") + id;
            g.score = score;
            g.date = date;
            return g;
        };
        EXPECT_EQ(store.add(game("a", 100, "2026-01-01")), 1);
        EXPECT_EQ(store.add(game("b", 100, "2026-01-02")), 1) << "a tie shares the rank";
        EXPECT_EQ(store.add(game("c", 50, "2026-01-03")), 3);
        EXPECT_EQ(store.add(game("c", 20, "2026-01-04")), 3) << "a weaker game keeps the install's best";
        EXPECT_EQ(store.add(game("c", 150, "2026-01-05")), 1);
        auto top = store.top(0, 2);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0].name, "name-c");
        EXPECT_EQ(top[1].name, "name-a") << "of equal scores the earlier first";
        EXPECT_EQ(top[1].rank, 2);
        auto all = store.top(0, 100);
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[2].rank, 2);
        EXPECT_EQ(store.gameCount(), 5);
        EXPECT_TRUE(store.top(1, 10).empty());
    }
    fs::remove_all(dir);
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
        auto res = post(envelope(c.name, "install-name-" + std::to_string(++n), game.json));
        ASSERT_TRUE(res);
        if (c.fault == rating::NameFault::None) {
            EXPECT_EQ(res->status, 201) << res->body;
            kept.insert(c.normal.empty() ? c.name : c.normal);
        } else {
            EXPECT_EQ(res->status, 400);
            EXPECT_NE(res->body.find("name"), std::string::npos) << res->body;
        }
    }
    auto t = top("difficulty=0&limit=100");
    ASSERT_TRUE(t);
    auto list = rating::readTop(t->body);
    ASSERT_TRUE(list) << t->body;
    std::set<std::string> listed;
    for (const auto& e : list->entries) listed.insert(e.name);
    EXPECT_EQ(listed, kept);
}

TEST(RatingNames, OneToSixteenPrintableCharactersInEitherLanguage) {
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

}  // namespace
