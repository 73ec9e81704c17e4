#pragma once
// The built-in player's eye: from where the balls stand, pick the white ball
// and pocket that make the easiest shot, and the cue angle and power for it.
// Pure geometry, so it is tested on its own.
#include <vector>

#include "platform/Math.h"

namespace app {

struct AimTable {
    platform::Vec2 black;
    std::vector<platform::Vec2> whites;   // balls still on the table
    std::vector<platform::Vec2> pockets;  // pocket centres
    float ballRadius = 19.5f;
};

struct AimShot {
    float angleDeg = 90;     // cue direction, counter-clockwise from +x
    float travel = 0;        // cue ball to contact plus object ball to pocket
    int ball = -1;           // index into whites, -1 when nothing was found
    int pocket = -1;
    bool clear = false;      // both paths free of other balls
};

// The best shot: a clear line from the black ball to the ghost-ball point
// and on into a pocket, with the smallest cut; else the nearest white ball.
AimShot chooseShot(const AimTable& table);

// True when a ball of radius r moving from a to b passes no ball in `others`
// closer than two radii (skipping the indices in `ignore`).
bool pathClear(platform::Vec2 a, platform::Vec2 b, const std::vector<platform::Vec2>& others, float r,
               int ignore = -1);

}  // namespace app
