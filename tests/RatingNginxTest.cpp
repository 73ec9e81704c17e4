// The rating server behind the nginx block docs/rating.md gives, run in a
// real nginx on loopback ports of the test's own: 30 clients on 30
// addresses each get their 201, because the server takes each one's
// address from the proxy's X-Forwarded-For.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/RatingWire.h"
#include "support/RatingServerProcess.h"
#include "support/RawHttp.h"
#include "support/RecordedGames.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Used by the skip check and by execl alike; execl does not search PATH, so the path has to be
// absolute.
constexpr const char* kNginx = "/usr/sbin/nginx";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ```nginx block under "Behind nginx" in docs/rating.md.
std::string documentedBlock() {
    const std::string doc = readText(fs::path(SIXPOCKETS_SOURCE_DIR) / "docs" / "rating.md");
    const auto section = doc.find("### Behind nginx");
    if (section == std::string::npos) return {};
    const auto open = doc.find("```nginx\n", section);
    if (open == std::string::npos) return {};
    // Three backticks, "nginx" and the newline are 3 + 5 + 1 = 9 characters, so the text taken
    // starts at the block's first line.
    const auto from = open + 9;
    const auto close = doc.find("```", from);
    return close == std::string::npos ? std::string() : doc.substr(from, close - from);
}

// The block on our ports: the listen line on 127.0.0.1:LISTEN without TLS,
// the upstream on the server's port, no certificate lines.
std::string onTestPorts(const std::string& block, int listen, int server) {
    std::istringstream in(block);
    std::string out, line;
    while (std::getline(in, line)) {
        const auto text = line.find_first_not_of(' ');
        // The comparison starts at the first character that is not a space, so indentation does
        // not matter; a blank line (npos) passes through unchanged.
        if (text != std::string::npos && line.compare(text, 4, "ssl_") == 0) continue;
        if (text != std::string::npos && line.compare(text, 7, "listen ") == 0)
            line = line.substr(0, text) + "listen 127.0.0.1:" + std::to_string(listen) + ";";
        const std::string upstream = "server 127.0.0.1:8090;";
        if (auto at = line.find(upstream); at != std::string::npos)
            line.replace(at, upstream.size(), "server 127.0.0.1:" + std::to_string(server) + ";");
        out += line + "\n";
    }
    return out;
}

// Owns one nginx child. The constructor writes its folder and configuration, start() forks it,
// stop() ends and reaps it. The destructor stops it too, so an assertion that leaves the test
// early does not leave nginx running.
class Nginx {
public:
    Nginx(const fs::path& dir, const std::string& httpBlock) : dir_(dir) {
        fs::create_directories(dir_ / "logs");
        chmod(dir_.c_str(), 0755);
        std::ofstream conf(dir_ / "nginx.conf");
        // With "daemon off" the process that start() forks stays the nginx master, so pid_ is the
        // one to signal and wait for. The user line is written only for root, since a master
        // without root cannot change its workers' user.
        conf << "daemon off;\nworker_processes 1;\n"
             << (geteuid() == 0 ? "user nobody nogroup;\n" : "") << "pid " << (dir_ / "nginx.pid").string() << ";\n"
             << "error_log " << (dir_ / "logs/error.log").string() << ";\n"
             << "events { worker_connections 256; }\nhttp {\n  access_log off;\n";
        // Without these lines nginx would use the temporary folders built into it, which an
        // ordinary user may not be able to write.
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf << "  " << temp << "_temp_path " << (dir_ / (std::string(temp) + "_temp")).string() << ";\n";
        conf << httpBlock << "}\n";
    }
    ~Nginx() { stop(); }
    bool start() {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string prefix = dir_.string() + "/", conf = (dir_ / "nginx.conf").string(),
                              errors = (dir_ / "logs/error.log").string();
            // "-e" names the error log before the configuration is read, so a mistake in the
            // configuration also lands in the file errors() reads. If exec fails, _exit ends the
            // child without running the exit handlers it copied from the test.
            execl(kNginx, kNginx, "-p", prefix.c_str(), "-c", conf.c_str(), "-e", errors.c_str(), nullptr);
            _exit(127);
        }
        return pid_ > 0;
    }
    // Waits until the child is gone, then sets pid_ to -1, which makes the destructor's call after
    // the test's own stop() do nothing.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    std::string errors() const { return readText(dir_ / "logs/error.log"); }

private:
    fs::path dir_;
    pid_t pid_ = -1;
};

std::string post(const std::string& body) {
    return "POST /rating/v1/games HTTP/1.1\r\nHost: rating.example\r\nContent-Type: application/json\r\n"
           "Connection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A set, so its size counts different addresses, not games. A database that cannot be opened or
// queried gives an empty set, which the test's count of 30 then reports.
std::set<std::string> storedAddresses(const fs::path& db) {
    std::set<std::string> out;
    sqlite3* s = nullptr;
    if (sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(s, "SELECT address FROM games", -1, &q, nullptr) == SQLITE_OK) {
            while (sqlite3_step(q) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(s);
    return out;
}

TEST(RatingBehindNginx, ThirtyClientsOnThirtyAddressesEachGetTheir201) {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "no " << kNginx << " (scripts/setup installs nginx-light)";
    const std::string block = documentedBlock();
    ASSERT_FALSE(block.empty()) << "docs/rating.md has its nginx block under \"Behind nginx\"";
    ASSERT_NE(block.find("X-Forwarded-For"), std::string::npos) << block;
    ASSERT_NE(block.find("nodelay"), std::string::npos) << block;

    char tmpl[] = "/tmp/rating-nginx-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const auto game = support::recordGame(0, 0, 45);
    {
        // The inner scope ends the server before the database is read and the folder removed.
        support::RatingServerProcess server(dir);
        ASSERT_TRUE(server.start({"--trusted-proxy", "127.0.0.1", "--per-address", "1", "--queue", "64"}))
            << server.log();
        const int listen = support::closedPort();
        Nginx nginx(dir / "nginx", onTestPorts(block, listen, server.port()));
        ASSERT_TRUE(nginx.start());
        // Waits for nginx to listen, not for time to pass.
        bool up = false;
        // At most 1000 rounds of 10 ms, about ten seconds; an nginx that has exited ends the wait
        // at once with its error log.
        for (int i = 0; i < 1000 && !up; ++i) {
            const int fd = support::rawhttp::connectFrom(listen, "127.0.0.1");
            up = fd >= 0;
            if (fd >= 0) close(fd);
            if (!up) {
                ASSERT_TRUE(nginx.running()) << nginx.errors();
                std::this_thread::sleep_for(10ms);
            }
        }
        ASSERT_TRUE(up) << nginx.errors();

        // Each client's game on a token of its own install.
        std::map<int, std::string> games;
        for (int i : {100}) games[i] = server.tokened(game.json, "install-nginx-" + std::to_string(i));
        // The tokens are made before the threads start. The threads then only read the map,
        // through at(), which unlike operator[] cannot insert.
        for (int i = 0; i < 30; ++i) games[i] = server.tokened(game.json, "install-nginx-" + std::to_string(i));
        auto envelope = [&](int i) {
            return "{\"name\":\"Player " + std::to_string(i) + "\",\"installId\":\"install-nginx-" + std::to_string(i) +
                   "\",\"replay\":" + games.at(i) + "}";
        };
        std::vector<std::future<support::rawhttp::Answer>> answers;
        for (int i = 0; i < 30; ++i) {
            const std::string from = "127.0.0." + std::to_string(10 + i);
            answers.push_back(std::async(std::launch::async, [&, i, from] {
                return support::rawhttp::exchange(listen, post(envelope(i)), from);
            }));
        }
        for (int i = 0; i < 30; ++i) {
            const auto a = answers[static_cast<size_t>(i)].get();
            EXPECT_EQ(a.status, 201) << "client " << i << ": " << a.raw;
        }
        // The server's own limit sees the client, not the proxy.
        const auto again = support::rawhttp::exchange(listen, post(envelope(100)), "127.0.0.10");
        EXPECT_EQ(again.status, 429) << again.raw;
        nginx.stop();
    }
    const auto addresses = storedAddresses(dir / "rating.sqlite");
    EXPECT_EQ(addresses.size(), 30u);
    EXPECT_EQ(addresses.count("127.0.0.1"), 0u) << "no game is stored under the proxy's address";
    fs::remove_all(dir);
}

}  // namespace
