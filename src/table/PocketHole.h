#pragma once
// A pocket hole: a trigger tagged "Lunka" that captures a ball (the ball
// does the capturing, Ball::onTriggerEnter); it knows its pocket.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct PocketHole {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myPocket = nullptr;
    int myNumber = 0;

    platform::GameObject* getPocket() const { return myPocket; }
};
