// The rating server on the open internet, the real binary on 127.0.0.1:
// connections held idle or trickling a body do not stop it answering,
// replays that cannot end are refused at once, a full queue and a dead
// replay player answer 503, X-Forwarded-For is believed only from a trusted
// proxy, and a dead server's scratch folder is removed by the next start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "game/RatingWire.h"
#include "game/Replay.h"
#include "support/RawHttp.h"
#include "support/GameProcess.h"
#include "support/RatingServerProcess.h"
#include "support/RecordedGames.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::rawhttp::Answer;
using support::rawhttp::connectFrom;
using support::rawhttp::exchange;
using support::rawhttp::readAnswer;
using support::rawhttp::sendOnly;

namespace {

std::string envelope(const std::string& name, const std::string& id, const std::string& replay) {
    return "{\"name\":" + rating::jsonString(name) + ",\"installId\":\"" + id + "\",\"replay\":" + replay + "}";
}

std::string post(const std::string& body, const std::vector<std::string>& headers = {}) {
    std::string req = "POST /rating/v1/games HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nConnection: close\r\n";
    for (const auto& h : headers) req += h + "\r\n";
    return req + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kTop = "GET /rating/v1/top?difficulty=0 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// A game the server ranks: an autoplay game recorded once for the file.
const support::RecordedGame& game() {
    static support::RecordedGame g = support::recordGame(0, 0, 44);
    return g;
}

// The same game's settings with one spare-ball move: no offer ever opens.
std::string endlessReplay() {
    replay::Replay r = *replay::read(game().json).replay;
    r.moves = {replay::VideoBall{}};
    return replay::write(r);
}

// The server's replay players: its children.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends while it is read fails the read (ESRCH), which
        // the stream library throws: it is no child any more.
        std::string stat;
        try {
            std::ifstream in(e.path() / "stat");
            stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;
        }
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            out.push_back(std::stoi(name));
    }
    return out;
}

class RatingFront : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rating-front-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    void start(std::vector<std::string> args = {}) {
        server_ = std::make_unique<support::RatingServerProcess>(dir_);
        ASSERT_TRUE(server_->start(args)) << server_->log();
        port_ = server_->port();
    }
    Answer ask(const std::string& request, const std::string& from = "127.0.0.1",
               std::chrono::milliseconds wait = 30s) {
        return exchange(port_, request, from, wait);
    }

    fs::path dir_;
    std::unique_ptr<support::RatingServerProcess> server_;
    int port_ = 0;
};

// 200 connections that never send a byte and 16 that send a body a byte at a
// time, more than the server holds: the longest-waiting idle ones are
// dropped, and the top list is answered every time.
TEST_F(RatingFront, IdleAndSlowBodyConnectionsCannotStopTheTopList) {
    start({"--max-connections", "150"});
    std::vector<int> idle, slow;
    for (int i = 0; i < 200; ++i) idle.push_back(connectFrom(port_, "127.0.0.1"));
    const std::string head = "POST /rating/v1/games HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n";
    for (int i = 0; i < 16; ++i) {
        slow.push_back(connectFrom(port_, "127.0.0.1"));
        send(slow.back(), head.data(), head.size(), MSG_NOSIGNAL);
    }
    for (int round = 0; round < 5; ++round) {
        for (int fd : slow) send(fd, "{", 1, MSG_NOSIGNAL);
        const auto asked = std::chrono::steady_clock::now();
        Answer a = ask(kTop, "127.0.0.1", 10s);
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_EQ(a.status, 200) << a.raw;
        // A generous bound: the figure itself is scripts/measure-rating-flood's.
        EXPECT_LT(took, 3s) << "probe " << round;
    }
    // The first idle connection was the first dropped to make room.
    pollfd p{idle.front(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char c;
    EXPECT_EQ(recv(idle.front(), &c, 1, 0), 0) << "the oldest idle connection is closed";
    for (int fd : idle) close(fd);
    for (int fd : slow) close(fd);
}

// A replay whose only move is the spare-ball offer can never end: it is
// refused at its first move, and a real game sent among a flood of them is
// ranked.
TEST_F(RatingFront, AReplayThatCannotEndIsRefusedAtOnceAndAGameAmongThemIsRanked) {
    start({"--players", "1", "--per-address", "1000", "--per-install", "1000", "--queue", "64"});
    // Each on a token of its own install: the flood gets past the token check to the players.
    std::vector<std::string> endless;
    for (int i = 0; i < 12; ++i) endless.push_back(server_->tokened(endlessReplay(), "install-flood-" + std::to_string(i)));
    const std::string honestGame = server_->tokened(game().json, "install-honest");
    std::vector<std::future<Answer>> flood;
    for (int i = 0; i < 12; ++i)
        flood.push_back(std::async(std::launch::async, [&, i] {
            return ask(post(envelope("Flood", "install-flood-" + std::to_string(i), endless[static_cast<size_t>(i)])));
        }));
    Answer honest = ask(post(envelope("Honest", "install-honest", honestGame)));
    EXPECT_EQ(honest.status, 201) << honest.raw;
    for (auto& f : flood) {
        Answer a = f.get();
        EXPECT_EQ(a.status, 422) << a.raw;
        EXPECT_NE(a.body.find("none were offered"), std::string::npos) << a.body;
    }
}

// With its one player stopped, one replay is in the player and one waits:
// a third finds the queue full. The stopped player is killed: its replay is
// answered 503, the waiting one goes to the player that replaces it.
TEST_F(RatingFront, AFullQueueAndADeadPlayerAnswer503AndTheNextPlayerRanks) {
    start({"--players", "1", "--queue", "1", "--per-address", "1000", "--per-install", "1000"});
    const std::vector<pid_t> players = childrenOf(server_->pid());
    ASSERT_EQ(players.size(), 1u);
    ASSERT_EQ(kill(players[0], SIGSTOP), 0);
    // Each post is sent whole before the top list is asked on another
    // connection: once the list is answered, the loop has taken the post.
    const int inPlayer = sendOnly(port_, post(envelope("Queued", "install-queue-1", server_->tokened(game().json, "install-queue-1"))));
    ASSERT_EQ(ask(kTop).status, 200);
    const int waiting = sendOnly(port_, post(envelope("Queued", "install-queue-2", server_->tokened(game().json, "install-queue-2"))));
    ASSERT_EQ(ask(kTop).status, 200);
    Answer full = ask(post(envelope("Queued", "install-queue-3", server_->tokened(game().json, "install-queue-3"))));
    EXPECT_EQ(full.status, 503) << full.raw;
    EXPECT_NE(full.head.find("Retry-After: "), std::string::npos) << full.head;

    ASSERT_EQ(kill(players[0], SIGKILL), 0);
    Answer lost = readAnswer(inPlayer, 30s);
    EXPECT_EQ(lost.status, 503) << lost.raw;
    EXPECT_NE(lost.head.find("Retry-After: "), std::string::npos) << lost.head;
    Answer next = readAnswer(waiting, 30s);
    EXPECT_EQ(next.status, 201) << next.raw;
    const std::vector<pid_t> now = childrenOf(server_->pid());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], players[0]) << "a new player replaced the dead one";
}

// A replay that waits longer than the request time-out for a player is
// answered 503, not played for a client that has given up; the one the
// player held is still ranked once the player goes on.
TEST_F(RatingFront, AReplayThatWaitsTooLongForAPlayerIsAnswered503) {
    start({"--players", "1", "--request-timeout", "1", "--per-address", "1000", "--per-install", "1000"});
    const std::vector<pid_t> players = childrenOf(server_->pid());
    ASSERT_EQ(players.size(), 1u);
    ASSERT_EQ(kill(players[0], SIGSTOP), 0);
    const int held = sendOnly(port_, post(envelope("Held", "install-wait-1", server_->tokened(game().json, "install-wait-1"))));
    ASSERT_EQ(ask(kTop).status, 200);
    Answer late = ask(post(envelope("Late", "install-wait-2", server_->tokened(game().json, "install-wait-2"))));
    EXPECT_EQ(late.status, 503) << late.raw;
    EXPECT_NE(late.head.find("Retry-After: "), std::string::npos) << late.head;
    ASSERT_EQ(kill(players[0], SIGCONT), 0);
    Answer ranked = readAnswer(held, 30s);
    EXPECT_EQ(ranked.status, 201) << ranked.raw;
}

// The same game sent again while a player has it is refused at once, not
// played a second time.
TEST_F(RatingFront, AGameSentAgainWhileItIsPlayedIsNotPlayedTwice) {
    start({"--players", "1", "--per-address", "1000", "--per-install", "1000"});
    const std::vector<pid_t> players = childrenOf(server_->pid());
    ASSERT_EQ(players.size(), 1u);
    ASSERT_EQ(kill(players[0], SIGSTOP), 0);
    const std::string body = post(envelope("Twice", "install-twice", server_->tokened(game().json, "install-twice")));
    const int first = sendOnly(port_, body);
    ASSERT_EQ(ask(kTop).status, 200);
    Answer again = ask(body);
    EXPECT_EQ(again.status, 409) << again.raw;
    ASSERT_EQ(kill(players[0], SIGCONT), 0);
    Answer ranked = readAnswer(first, 30s);
    EXPECT_EQ(ranked.status, 201) << ranked.raw;
    EXPECT_EQ(support::occurrences(server_->log(), "rating-server: playing "), 1) << server_->log();
}

// The per-address limit (one a minute here) counts the address a trusted
// proxy names, its last hop only; from anyone else the header is ignored.
TEST_F(RatingFront, XForwardedForIsTakenOnlyFromATrustedProxy) {
    start({"--per-address", "1", "--trusted-proxy", "127.0.0.1"});
    const std::string junk = "not a submission";
    struct Case {
        const char* what;
        const char* from;
        std::vector<std::string> headers;
        int status;
    };
    const Case cases[] = {
        {"a client through the proxy", "127.0.0.1", {"X-Forwarded-For: 203.0.113.5"}, 400},
        {"another client through the proxy", "127.0.0.1", {"X-Forwarded-For: 203.0.113.6"}, 400},
        {"the first again", "127.0.0.1", {"X-Forwarded-For: 203.0.113.5"}, 429},
        {"the first, claiming another first hop", "127.0.0.1", {"X-Forwarded-For: 198.51.100.1, 203.0.113.5"}, 429},
        {"a third, after a hop the client wrote", "127.0.0.1", {"X-Forwarded-For: 203.0.113.5, 203.0.113.7"}, 400},
        {"the proxy itself, no header", "127.0.0.1", {}, 400},
        {"a garbled header counts the proxy", "127.0.0.1", {"X-Forwarded-For: not-an-address"}, 429},
        {"an untrusted client naming a fresh address", "127.0.0.2", {"X-Forwarded-For: 203.0.113.8"}, 400},
        {"the same untrusted client naming another", "127.0.0.2", {"X-Forwarded-For: 203.0.113.9"}, 429},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = ask(post(junk, c.headers), c.from);
        EXPECT_EQ(a.status, c.status) << a.raw;
    }
}

// A server killed outright leaves its scratch folder; the next start
// removes it, and leaves a running server's alone.
TEST_F(RatingFront, ADeadServersScratchFolderIsRemovedAtStart) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    start();
    unsetenv("TMPDIR");
    const fs::path first = tmp / ("rating-server-" + std::to_string(server_->pid()));
    ASSERT_TRUE(fs::is_directory(first)) << "the folder is named by the server's process id";
    ASSERT_EQ(kill(server_->pid(), SIGKILL), 0);
    const pid_t dead = server_->pid();
    server_->stop();  // reaps it
    ASSERT_TRUE(fs::is_directory(first)) << "a killed server cannot tidy up";
    // A live process's folder, and a folder of another name, are not touched.
    const fs::path live = tmp / ("rating-server-" + std::to_string(getpid()));
    const fs::path other = tmp / "rating-server-notes";
    fs::create_directories(live);
    fs::create_directories(other);

    setenv("TMPDIR", tmp.c_str(), 1);
    auto second = std::make_unique<support::RatingServerProcess>(dir_);
    ASSERT_TRUE(second->start({})) << second->log();
    unsetenv("TMPDIR");
    EXPECT_FALSE(fs::exists(tmp / ("rating-server-" + std::to_string(dead))));
    EXPECT_TRUE(fs::is_directory(live));
    EXPECT_TRUE(fs::is_directory(other));
    const fs::path mine = tmp / ("rating-server-" + std::to_string(second->pid()));
    EXPECT_TRUE(fs::is_directory(mine));
    second->stop();
    EXPECT_FALSE(fs::exists(mine)) << "a server that stops removes its own";
}

}  // namespace
