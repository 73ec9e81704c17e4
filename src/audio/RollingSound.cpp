/*
 * Turns the balls' velocities into the volumes and shared pan of two looping sources. Each update
 * gathers the speeds, smooths them into drive_, splits that with bandVolumes and starts the loops
 * once they are audible. Time is unscaled, so the sound can still die away while the game is
 * paused.
 */
#include "audio/RollingSound.h"

#include <algorithm>
#include <cmath>

#include "art/Sounds.h"
#include "game/GameRecord.h"
#include "platform/AudioPan.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

std::pair<float, float> RollingSound::bandVolumes(float speed) {
    // Written as a negation so that a NaN speed also gives silence.
    if (!(speed > kStill)) return {0.0f, 0.0f};
    float in = std::clamp((speed - kStill) / (art::kRollSlowSpeed - kStill), 0.0f, 1.0f);
    // At 47 units per second the volumes are 0.5 and 0. At 345, w is 0.5 and both are about 0.707.
    float w = std::clamp((speed - art::kRollSlowSpeed) / (art::kRollFastSpeed - art::kRollSlowSpeed), 0.0f, 1.0f);
    constexpr float kQuarter = 1.5707963f;
    return {in * std::cos(w * kQuarter), in * std::sin(w * kQuarter)};
}

void RollingSound::stop() {
    slow_.stop();
    fast_.stop();
    playing_ = false;
    // Reset so that the next start takes its level from the new speed, not from a leftover one.
    drive_ = 0;
}

void RollingSound::update() {
    auto& engine = platform::Engine::get();
    double now = engine.unscaledTime();
    float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTime_));
    lastTime_ = now;

    float sum2 = 0, weighted = 0, speeds = 0;
    // While paused the sums stay zero, so the drive falls as if the balls had stopped.
    if (engine.timeScale > 0) {
        for (auto o : balls) {
            if (!o || !o->activeInHierarchy()) continue;
            auto body = o->get<platform::Body>();
            if (!body) continue;
            float v = body->velocity().length();
            if (!(v > 0)) continue;
            sum2 += v * v;
            weighted += v * o->position().x;
            speeds += v;
        }
    }
    // Two balls at 300 and 400 give 500, not 700.
    float target = std::sqrt(sum2);
    if (!GameRecord::get().settings.isSound) {
        if (playing_) stop();
        return;
    }
    if (!playing_ && target <= kStill) return;

    // Rises at once (a strike is heard as it lands), falls smoothly.
    float k = dt > 0 ? 1 - std::exp(-dt / kFollowSeconds) : 1.0f;
    // At 16 ms a frame k is about 0.23, so a drive of 100 falls to about 77 when the balls stop.
    // With no time elapsed k is 1 and the drive jumps to its target.
    drive_ = target > drive_ ? target : drive_ + (target - drive_) * k;
    auto [slow, fast] = bandVolumes(drive_);
    if (slow <= 0 && fast <= 0) {
        if (playing_) stop();
        return;
    }
    // During the fade after the last ball stops there is no mean position, so the previous pan is
    // kept and 0 / 0 avoided.
    float pan = speeds > 0 ? platform::panAcross(weighted / speeds, tableHalfWidth) : slow_.pan();
    slow_.setVolume(slow);
    fast_.setVolume(fast);
    slow_.setPan(pan);
    fast_.setPan(pan);
    // Started only after volume and pan are set, so the first samples already have the right
    // level.
    if (!playing_) {
        slow_.clip = &art::rolling(art::RollBand::Slow);
        fast_.clip = &art::rolling(art::RollBand::Fast);
        slow_.loop = fast_.loop = true;
        slow_.play();
        fast_.play();
        playing_ = true;
    }
}
