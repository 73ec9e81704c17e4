/*
 * Steps the room tone once a frame through silence, rise, hold and fall, told apart by playing_
 * and level_. update() asks active() whether anything stirs, stamps quietSince_ with the time if
 * so, and derives the wanted state from the age of that stamp. start() sets the stamp first, so
 * the tone rises without any input.
 */
#include "audio/RoomTone.h"

#include <algorithm>

#include "art/Sounds.h"
#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

void RoomTone::start() {
    // The table has just come up: that counts as something happening.
    quietSince_ = platform::Engine::get().unscaledTime();
}

bool RoomTone::active() const {
    auto& engine = platform::Engine::get();
    if (!engine.input.quiet()) return true;
    // With time stopped a ball may still hold its velocity, so only input counts from here on.
    if (engine.timeScale <= 0) return false;
    for (auto o : balls) {
        if (!o || !o->activeInHierarchy()) continue;
        if (auto body = o->get<platform::Body>(); body && body->velocity().length() > 0) return true;
    }
    return false;
}

void RoomTone::update() {
    auto& engine = platform::Engine::get();
    double now = engine.unscaledTime();
    // A negative lastTime_ marks the first update, which has no earlier frame to measure from.
    float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTime_));
    lastTime_ = now;
    if (!GameRecord::get().settings.isSound) {
        if (playing_) source_.stop();
        playing_ = false;
        level_ = 0;
        return;
    }
    if (active()) quietSince_ = now;
    bool wanted = now - quietSince_ < kIdleSeconds;
    if (!wanted && !playing_) return;

    if (!playing_) {
        // From silence, at nothing: the frame that ends a rest spans the whole
        // rest, which must not count as fade already done.
        level_ = 0;
        source_.clip = &art::roomTone();
        source_.loop = true;
        source_.setVolume(0);
        source_.play();
        playing_ = true;
        // The fade advances only in later updates, so the next frame must be asked for before
        // returning.
        engine.keepAwake();
        return;
    }
    float target = wanted ? 1.0f : 0.0f;
    // At 60 frames a second a step in is (1/60) / 0.6, about 0.028, so 36 frames reach full level.
    float rate = std::min(dt, kLongestStep) / (wanted ? kFadeInSeconds : kFadeOutSeconds);
    float before = level_;
    level_ = target > level_ ? std::min(target, level_ + rate) : std::max(target, level_ - rate);
    if (level_ != before) {
        source_.setVolume(level_ * kLevel);
    }
    if (!wanted && level_ <= 0) {
        source_.stop();
        playing_ = false;
        return;
    }
    engine.keepAwake();
}
