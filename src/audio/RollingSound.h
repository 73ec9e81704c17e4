#pragma once
// The balls' rolling: two loops of the rumble (art's slow and fast bands)
// whose mix follows the balls on the table every frame. The drive is the
// root of the sum of the balls' squared speeds, so one fast ball and a
// scatter of slow ones both sound like what they are; the pan is the
// speed-weighted mean x of the balls, across the table's half width. The
// loops start with the first rolling ball and stop once every ball is still
// (or the game is paused), so nothing plays at rest. Sound off: nothing plays.
// The table scene gives it the seven balls.
#include <array>
#include <utility>

#include "platform/AudioSource.h"

namespace platform {
class GameObject;
}

struct RollingSound {
    platform::GameObject* gameObject = nullptr;
    std::array<platform::GameObject*, 7> balls{};
    float tableHalfWidth = 240;

    // How fast the loops follow a change of speed: smooth, yet a ball that
    // hits a cushion is heard to slow at once.
    static constexpr float kFollowSeconds = 0.06f;
    // Below this drive (units per second) a ball is as good as still.
    static constexpr float kStill = 4;

    void update();

    // The slow and fast loops' volumes at a drive speed: the slow band fades
    // in up to its own speed, then crossfades (equal power) into the louder,
    // brighter fast band.
    static std::pair<float, float> bandVolumes(float speed);

    bool playing() const { return playing_; }
    float slowVolume() const { return slow_.volume(); }
    float fastVolume() const { return fast_.volume(); }
    float pan() const { return slow_.pan(); }

private:
    void stop();
    platform::AudioSource slow_, fast_;
    bool playing_ = false;
    float drive_ = 0;  // the smoothed drive speed
    double lastTime_ = -1;
};
