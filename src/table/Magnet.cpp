#include "table/Magnet.h"

namespace magnet {

bool pulls(int leaves, int numShoot, float speed, float minSpeed) {
    return leaves >= kLeaves && numShoot >= kFromShot && speed > minSpeed;
}

platform::Vec2 bend(platform::Vec2 velocity, platform::Vec2 toHole) {
    // The pull towards the hole counts twice.
    platform::Vec2 w = velocity.normalized() + toHole.normalized() + toHole.normalized();
    return w.normalized() * velocity.length();
}

}  // namespace magnet
