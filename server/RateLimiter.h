#pragma once
// How many submissions a key (an address, an install id) may make per window.
// Fixed windows, kept in memory: a copy of the server behind a load balancer
// limits what reaches it; the balancer keeps clients on one copy or limits too.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rating {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(int perWindow, std::chrono::seconds window) : perWindow_(perWindow), window_(window) {}
    // True when the key may go on now; counts it.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());
    // Seconds until the key's window opens again.
    int retryAfter(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Window {
        Clock::time_point start;
        int count = 0;
    };
    int perWindow_;
    std::chrono::seconds window_;
    std::unordered_map<std::string, Window> windows_;
    std::mutex mutex_;
    // Keys beyond this make the limiter forget the windows that have run out.
    static constexpr size_t kPruneAt = 100000;
};

}  // namespace rating
