#pragma once
// A quiet room tone under the table: art's stereo air, looped. It fades in
// from silence (as it fades out, a frame's step at a time)
// when the table comes up and with any touch, key or rolling ball, and after
// kIdleSeconds with nothing of these it fades out and stops, so that nothing
// plays at rest and the sound device may pause; the next touch or shot
// brings it back. While it plays or fades it keeps the frames running (its
// clock is the unscaled one, so it fades in the pause window too). Sound
// off: it does not play. The table scene gives it the seven balls.
#include <array>

#include "platform/AudioSource.h"

namespace platform {
class GameObject;
}

struct RoomTone {
    platform::GameObject* gameObject = nullptr;
    std::array<platform::GameObject*, 7> balls{};

    static constexpr float kIdleSeconds = 4;
    static constexpr float kFadeInSeconds = 0.6f;
    static constexpr float kFadeOutSeconds = 1.5f;
    static constexpr float kLevel = 1;  // the loop itself is quiet (-40 dBFS RMS)
    // A fade moves at most this much time a frame: a late frame is no jump.
    static constexpr float kLongestStep = 1.0f / 30.0f;

    void start();
    void update();

    bool playing() const { return playing_; }
    float level() const { return level_; }

private:
    bool active() const;
    platform::AudioSource source_;
    bool playing_ = false;
    float level_ = 0;
    double lastTime_ = -1;
    double quietSince_ = 0;
};
