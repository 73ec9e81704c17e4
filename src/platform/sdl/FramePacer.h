#pragma once
// Frame timing of the live loop. Live, it sleeps until the next frame of
// Engine::app.targetFrameRate is due (a sub-millisecond timer, re-measured
// with the performance counter after each sleep), or, after a present that
// waited for the display's refresh, not at all: the refresh is then the
// beat. It hands out the real time since the last frame, clamped to 0.1 s so a stall does not hurl
// the game forward. While the game rests it sleeps longer, until a due time
// or until an event wakes it; the time spent so is handed out apart, in
// full. Under --fast every frame is exactly 1/60 s and nothing sleeps.
#include <cstdint>
#include <functional>

namespace platform::sdl {

class FramePacer {
public:
    static constexpr float kMaxDelta = 0.1f;
    static constexpr float kFastDelta = 1.0f / 60.0f;

    explicit FramePacer(bool fast);

    // The delta of the frame about to run. After a rest, `rested` (when
    // given) gets the time spent resting, which the delta leaves out.
    float nextDelta(double* rested = nullptr);
    // Waits for the next frame's time; nothing under --fast.
    void wait(int targetFrameRate);
    // This frame was presented on a renderer that waits for the display's
    // refresh: the next wait() need not sleep if the present did the waiting.
    void presentedOnVsync() { presentedOnVsync_ = true; }
    // Sleeps until the performance counter reaches `until` (seconds), to
    // within a quarter of a millisecond.
    void sleepUntil(double until) const;
    // Real seconds of the performance counter.
    double now() const;
    // Sleeps until `seconds` after the last frame began, or until
    // waitForEvent(timeout in ms) reports an event that matters; nothing
    // under --fast.
    void rest(double seconds, const std::function<bool(int)>& waitForEvent);
    // The loop rested without sleeping here (the browser calls it back each
    // display frame): the next delta credits the time since the last frame.
    void restedMeanwhile() {
        rested_ = true;
        deadline_ = now();
    }
    // Real seconds since the last frame began.
    double sinceLastFrame() const { return now() - last_; }

private:
    bool fast_;
    bool rested_ = false;
    bool presentedOnVsync_ = false;
    double last_ = 0, deadline_ = 0;
    std::uint64_t frequency_ = 1;
};

}  // namespace platform::sdl
