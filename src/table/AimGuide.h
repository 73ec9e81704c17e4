#pragma once
// The aim guide: from the black ball along the cue to the first ball or
// cushion the black ball would meet, a ghost ball where it would touch, and
// a short line for a struck white ball's first direction. It shows the
// straight first contact only; the aim help that bends balls is the balls'.
//
// Its colour: a red guide on Target levels, the white guide and the table
// tint on Double levels, switched when the object starts and at each level
// set-up (message "setColor" from the table controller).
#include <array>

#include "platform/Math.h"
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

// Where a ball of radius r moving from `from` along the unit vector `dir`
// first touches another ball or a cushion of the felt (half extents).
struct AimContact {
    float distance = 0;   // travel of the moving ball's centre to the contact
    int ball = -1;        // index into the balls given, or -1: a cushion
    platform::Vec2 ghost; // the moving ball's centre at the contact
    platform::Vec2 objectDir;  // the struck ball's first direction (ball contacts)
    platform::Vec2 objectEnd;  // where the struck ball's drawn line stops (the ghost if none)
};
AimContact firstContact(platform::Vec2 from, platform::Vec2 dir, float r, platform::Vec2 feltHalf,
                        const platform::Vec2* balls, int count);

struct AimGuide {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* red = nullptr;
    platform::GameObject* white = nullptr;
    platform::GameObject* tableColor = nullptr;

    // What the guide measures against: the black ball (the guide hangs on
    // the cue, which stands on it) and the white balls still on the felt.
    platform::GameObject* myCue = nullptr;
    std::array<platform::GameObject*, 7> balls{};  // [1..6]
    float ballRadius = 19.5f;
    platform::Vec2 feltHalf{240, 480};

    void start();
    void update();
    void setColor();

    AimContact contact;

    static constexpr auto operations = platform::ops(
        "setColor", &AimGuide::setColor);

private:
    void draw(platform::GameObject* group);
    platform::Vec2 lastFrom_{1e9f, 1e9f};
    float lastAngle_ = 1e9f;
    int lastCount_ = -1;
    std::array<platform::Vec2, 6> lastBalls_{};
};
