/*
 * Runs the rating server as a child process and makes seed tokens under its key. start() forks,
 * sends the child's output to a log file and polls that log until the listening line gives the
 * port; stop() ends the child and reaps it. The token functions work on files instead of over
 * HTTP: they sign with the key in the secret file and keep the token's digest in the store. The
 * member versions open the database in dir_ and pass it to the free functions of the same name.
 */
#include "support/RatingServerProcess.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include <ctime>

#include "SecretKey.h"
#include "SqliteStore.h"
#include "TokenSigner.h"
#include "UtcDay.h"
#include "game/Replay.h"
#include "support/GameProcess.h"

namespace support {

bool RatingServerProcess::start(std::vector<std::string> args, int port) {
    stop();
    const std::string logPath = (dir_ / "server.log").string();
    // Must go before the fork: the loop below could otherwise find the last run's listening line
    // and take its old port.
    std::remove(logPath.c_str());
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        FILE* out = std::fopen(logPath.c_str(), "w");
        // _exit skips the exit handlers and stdio buffers that the child copied from the test
        // process.
        if (!out) _exit(126);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(out), STDERR_FILENO);
        std::vector<std::string> all = {SIXPOCKETS_RATING_SERVER, "--port", std::to_string(port), "--db",
                                        "sqlite:" + (dir_ / "rating.sqlite").string(), "--secret-file",
                                        secretFile().string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(SIXPOCKETS_RATING_SERVER, argv.data());
        _exit(127);
    }
    port_ = 0;
    // Waits for the process to say where it listens, not for any game time.
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped here, so its number may be given to another process; -1 keeps
            // stop() from signalling that one.
            pid_ = -1;  // it ended without listening (its log says why)
            return false;
        }
        const std::string text = readWhole(logPath);
        // The prefix is 30 characters long, so the port's digits start at + 30. The newline is
        // awaited because a read in mid-write could show 40 of 40123.
        const auto at = text.find("listening on http://127.0.0.1:");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            port_ = std::stoi(text.substr(at + 30));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // When the wait runs out the child may still be running; pid_ keeps it, so stop() can end it.
    return port_ > 0;
}

void RatingServerProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string RatingServerProcess::log() const { return readWhole((dir_ / "server.log").string()); }

DealtSeed dealtSeed(rating::RatingStore& store, const std::filesystem::path& secretFile, const std::string& installId,
                    std::uint64_t seed) {
    std::string error;
    auto key = rating::loadOrMakeSecret(secretFile.string(), error);
    EXPECT_TRUE(key) << error;
    if (!key) return {};
    rating::TokenSigner signer(*key);
    // Each a second earlier than the last: never the same token twice.
    static const std::int64_t first = std::time(nullptr);
    // The clock is read once for all calls: with first = 1000 they get 999, 998, 997. Reading it
    // anew could repeat a time, as 1001 - 2 is 999 again.
    static std::int64_t earlier = 0;
    const std::int64_t dealtAt = first - ++earlier;
    DealtSeed d{seed, signer.make(installId, seed, dealtAt, false), false};
    rating::DealtToken t;
    t.digest = rating::tokenDigest(d.token);
    t.seed = seed;
    t.dealtAt = dealtAt;
    EXPECT_EQ(store.keepDealt(installId, "127.0.0.1", rating::utcDay(dealtAt), {t}), "");
    return d;
}

std::string tokened(rating::RatingStore& store, const std::filesystem::path& secretFile, const std::string& replayJson,
                    const std::string& installId) {
    auto read = replay::read(replayJson);
    EXPECT_TRUE(read.replay) << read.error;
    if (!read.replay) return replayJson;
    read.replay->token = dealtSeed(store, secretFile, installId, read.replay->seed).token;
    return replay::write(*read.replay);
}

DealtSeed RatingServerProcess::dealtSeed(const std::string& installId, std::uint64_t seed) const {
    rating::SqliteStore store((dir_ / "rating.sqlite").string());
    EXPECT_TRUE(store.ok()) << store.error();
    return support::dealtSeed(store, secretFile(), installId, seed);
}

std::string RatingServerProcess::tokened(const std::string& replayJson, const std::string& installId) const {
    rating::SqliteStore store((dir_ / "rating.sqlite").string());
    EXPECT_TRUE(store.ok()) << store.error();
    return support::tokened(store, secretFile(), replayJson, installId);
}

int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // Port 0 lets the system choose a free one, and getsockname() reads back which. Another
    // process may take it after the close.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace support
