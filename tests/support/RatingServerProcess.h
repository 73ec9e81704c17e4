#pragma once
// The real build/rating-server, started by a test on a free port of
// 127.0.0.1 with a SQLite file and a secret file of its own, and stopped with it.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/RecordedGames.h"

namespace rating {
class RatingStore;
}

namespace support {

class RatingServerProcess {
public:
    // The database lives in `dir`, which outlives restarts.
    explicit RatingServerProcess(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~RatingServerProcess() { stop(); }
    RatingServerProcess(const RatingServerProcess&) = delete;
    RatingServerProcess& operator=(const RatingServerProcess&) = delete;

    // True once it listens; `port` 0 takes a free one (a restart may ask for the old one).
    bool start(std::vector<std::string> args = {}, int port = 0);
    void stop();
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const;
    // The key the server makes at its first start and keeps across restarts.
    std::filesystem::path secretFile() const { return dir_ / "rating-secret.key"; }
    // A token of this server's key for the install and seed, kept in its
    // database as if the server had dealt it: for games on seeds the test
    // chose (the server need not run).
    DealtSeed dealtSeed(const std::string& installId, std::uint64_t seed) const;
    // The replay with such a token for the install, for its own seed.
    std::string tokened(const std::string& replayJson, const std::string& installId) const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// As RatingServerProcess::dealtSeed, for the server's key in secretFile and its database in store.
DealtSeed dealtSeed(rating::RatingStore& store, const std::filesystem::path& secretFile, const std::string& installId,
                    std::uint64_t seed);
std::string tokened(rating::RatingStore& store, const std::filesystem::path& secretFile, const std::string& replayJson,
                    const std::string& installId);

// A port of 127.0.0.1 on which nothing listens (taken and given back).
int closedPort();

}  // namespace support
