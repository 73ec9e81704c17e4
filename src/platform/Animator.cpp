/*
 * Keeps the current state's name and time, moves the time on each update and hands it to the
 * state's function. An unknown name leaves the running state as it was.
 */
#include "platform/Animator.h"

#include <cmath>

#include "platform/Engine.h"

namespace platform {

const Animator::State* Animator::find(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::play(const std::string& state, float normalizedTime) {
    auto s = find(state);
    if (!s) {
        log::debug("no animation state " + state);
        return;
    }
    current_ = state;
    time_ = normalizedTime * s->length;
    if (s->apply && gameObject) s->apply(*gameObject, time_);
}

void Animator::update() {
    auto s = find(current_);
    if (!s || !gameObject) return;
    float t = time_ + Engine::get().deltaTime() * speed;
    // In a looping state of length 1, 1.02 wraps to 0.02; without looping the time stops at 1, and
    // the next line then skips further applies.
    if (t > s->length) t = s->loop && s->length > 0 ? std::fmod(t, s->length) : s->length;
    if (t == time_) return;
    if (s->moves) Engine::get().keepAwake();
    time_ = t;
    if (s->apply) s->apply(*gameObject, time_);
}

bool Animator::isPlaying() const {
    auto s = find(current_);
    return s && speed != 0 && (s->loop || time_ < s->length);
}

}  // namespace platform
