#pragma once
// The aim guide's colour: a red guide on Target levels, the white guide and
// the table tint on Double levels. Switched when the object starts and at
// each level set-up (message "setColor" from the table controller).
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct AimGuide {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* red = nullptr;
    platform::GameObject* white = nullptr;
    platform::GameObject* tableColor = nullptr;

    void start();
    void setColor();

    static constexpr auto operations = platform::ops(
        "setColor", &AimGuide::setColor);
};
