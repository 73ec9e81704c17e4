/*
 * Counts allowed calls per key in fixed windows under one mutex; a window starts at the key's
 * first call and is replaced by the first call after it has run out.
 */
#include "RateLimiter.h"

namespace rating {

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (windows_.size() >= kPruneAt) {
        for (auto it = windows_.begin(); it != windows_.end();)
            it = now - it->second.start >= window_ ? windows_.erase(it) : std::next(it);
        // Still full of live windows: a flood of fresh keys; refuse new ones.
        if (windows_.size() >= kPruneAt && !windows_.count(key)) return false;
    }
    auto& w = windows_[key];
    if (w.count == 0 || now - w.start >= window_) {
        w.start = now;
        w.count = 0;
    }
    if (w.count >= perWindow_) return false;
    ++w.count;
    return true;
}

int RateLimiter::retryAfter(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key);
    if (it == windows_.end()) return 0;
    auto left = std::chrono::duration_cast<std::chrono::seconds>(it->second.start + window_ - now).count();
    // The cast drops fractions, so 12.4 seconds left gives 13; a window already over gives 1.
    return left > 0 ? static_cast<int>(left) + 1 : 1;
}

}  // namespace rating
