#pragma once
// The magnet: a white ball rolling inside a pocket's magnet zone is bent
// towards the pocket's hole as it leaves a cushion, from the second shot on.
// The ball counts its cushion leaves inside the zone and asks here whether
// this one pulls, and which way it then rolls.
#include "platform/Math.h"

namespace magnet {

// Cushion leaves inside the zone before the pull.
constexpr int kLeaves = 4;
// The first shot of a rack is never bent.
constexpr int kFromShot = 2;

// Whether this leave of a cushion pulls the ball towards the hole.
bool pulls(int leaves, int numShoot, float speed, float minSpeed);
// The ball's new velocity: its speed kept, turned towards the hole by the
// pull, which counts twice its own direction.
platform::Vec2 bend(platform::Vec2 velocity, platform::Vec2 toHole);

}  // namespace magnet
