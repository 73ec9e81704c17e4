#include "platform/sdl/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform::sdl {

FramePacer::FramePacer(bool fast) : fast_(fast), frequency_(SDL_GetPerformanceFrequency()) {
    last_ = deadline_ = now();
}

double FramePacer::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(frequency_);
}

float FramePacer::nextDelta(double* rested) {
    if (rested) *rested = 0;
    if (fast_) return kFastDelta;
    double t = now();
    double dt = t - last_;
    last_ = t;
    if (rested_) {
        rested_ = false;
        // Nothing moved meanwhile: the clocks take the rest in full, the
        // frame itself a normal step.
        double part = std::max(0.0, dt - kFastDelta);
        if (rested) *rested = part;
        dt -= part;
    }
    return static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(kMaxDelta)));
}

void FramePacer::rest(double seconds, const std::function<bool(int)>& waitForEvent) {
    if (fast_) return;
    double end = last_ + seconds;
    for (;;) {
        double left = end - now();
        if (left <= 0) break;
        // Rounded up: waking a little late is fine, early would only rest again.
        int ms = static_cast<int>(std::ceil(left * 1000.0));
        if (waitForEvent(ms)) break;
    }
    rested_ = true;
    deadline_ = now();  // frames count afresh from the wake-up
}

void FramePacer::sleepUntil(double until) const {
    // Sleeps a little short and looks again; the last quarter millisecond
    // is not worth a wake-up that may come late.
    constexpr double kCloseEnough = 0.00025;
    for (;;) {
        double left = until - now();
        if (left < kCloseEnough) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(left - kCloseEnough * 0.5));
    }
}

void FramePacer::wait(int targetFrameRate) {
    if (fast_ || targetFrameRate <= 0) return;
    double period = 1.0 / targetFrameRate;
    double t = now();
    if (presentedOnVsync_) {
        presentedOnVsync_ = false;
        // The present waited for the refresh (a driver that ignores vsync
        // returns at once, and then the timer paces as usual).
        if (t - last_ >= 0.75 * period) {
            deadline_ = t;
            return;
        }
    }
    deadline_ += period;
    // Far behind (a stall, a breakpoint): start counting afresh instead of racing to catch up.
    if (deadline_ < t - period) deadline_ = t;
    sleepUntil(deadline_);
}

}  // namespace platform::sdl
