#pragma once
// The link from a pocket's magnet zone (tag "Magnit") or its target circle
// (tag "Target") to the pocket hole the aim help and magnet bend pull to.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct PocketMagnet {
    platform::GameObject* gameObject = nullptr;

    int myNumber = 0;
    platform::GameObject* myHole = nullptr;

    platform::GameObject* getPocketHole() const { return myHole; }
};
