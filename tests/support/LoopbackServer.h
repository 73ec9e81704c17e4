#pragma once
// An httplib server on a free loopback port, for tests that play the
// maker's server. Routes are set on it before start().
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace support {

// Listens in a thread of its own.
class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LoopbackServer() { stop(); }

    httplib::Server& operator*() { return *server_; }
    httplib::Server* operator->() { return server_.get(); }

    // Call after the routes are set.
    void start(const char* scheme = "http") {
        // One request per connection: a client's idle keep-alive would hold stop() for seconds.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        scheme_ = scheme;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() before the accept loop runs would be lost and join would hang.
        for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(server_->is_running());
    }

    void stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string scheme_;
    int port_ = 0;
};

}  // namespace support
