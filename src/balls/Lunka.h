#pragma once
// A pocket hole: a trigger tagged "Lunka" that captures a ball (the ball
// does the capturing, Balls::onTriggerEnter); it knows its pocket.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct Lunka {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myLuza = nullptr;
    int myNumber = 0;

    platform::GameObject* getLuza() const { return myLuza; }
};
