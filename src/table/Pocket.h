#pragma once
// A pocket: owns the two capture clips (a white and the black ball falling
// in) and answers whether one still plays, which holds the shot open.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct Pocket {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myWhite = nullptr;  // SpriteAnim of a white ball falling in
    platform::GameObject* myBlack = nullptr;  // SpriteAnim of the black ball falling in
    int myNumber = 0;                         // 1 to 6

    void start();
    bool isAnimated() const;

    };
