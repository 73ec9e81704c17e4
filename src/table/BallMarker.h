#pragma once
// A number marker: shows a value as text. Nothing in the game calls it; it
// is there for a scene control that wants to show a number on the table.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct BallMarker {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myText = nullptr;  // carries the Text

    void setValue(float val);

    };
