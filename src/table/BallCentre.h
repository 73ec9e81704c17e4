#pragma once
// A small trigger at a ball's centre. When the cue's aim collider (tag
// "myCue") lies over it while aiming, the ball is marked isCenter: a shot
// aimed dead at the ball's centre gets no aim help on Normal and Hard.
#include "platform/Ops.h"

namespace platform {
class GameObject;
struct Collider;
}  // namespace platform

struct BallCentre {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myCue = nullptr;  // kept for the scene; the rules go by tag
    platform::GameObject* myBall = nullptr;

    void onTriggerEnter(platform::Collider& other);
    void onTriggerExit(platform::Collider& other);

private:
    void mark(platform::Collider& other, bool on);
};
