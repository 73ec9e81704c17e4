#pragma once
// Frame timing of the live loop. Live, it sleeps until the next frame of
// Engine::app.targetFrameRate is due (SDL_Delay in whole milliseconds,
// re-measured with the performance counter after each) and hands out the
// real time since the last frame, clamped to 0.1 s so a stall does not hurl
// the game forward. Under --fast every frame is exactly 1/60 s and nothing
// sleeps.
#include <cstdint>

namespace platform::sdl {

class FramePacer {
public:
    static constexpr float kMaxDelta = 0.1f;
    static constexpr float kFastDelta = 1.0f / 60.0f;

    explicit FramePacer(bool fast);

    // The delta of the frame about to run.
    float nextDelta();
    // Waits for the next frame's time; nothing under --fast.
    void wait(int targetFrameRate);

private:
    double now() const;

    bool fast_;
    double last_ = 0, deadline_ = 0;
    std::uint64_t frequency_ = 1;
};

}  // namespace platform::sdl
