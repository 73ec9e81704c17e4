#pragma once
// The real build/rating-server, started by a test on a free port of
// 127.0.0.1 with a SQLite file of its own, and stopped with it.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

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

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A port of 127.0.0.1 on which nothing listens (taken and given back).
int closedPort();

}  // namespace support
