#pragma once
// What the world's step and a probe of it (PhysicsProbe) share, so that a
// probe plays by exactly the rules the world plays by. Internal to the
// physics; nothing outside src/platform includes it.
#include <box2d/box2d.h>

#include <cstdint>

namespace platform {

struct Collider;
class GameObject;

namespace rules {
// Called from the contact listener's pre-solve.
void mixRestitution(b2Contact* c);
// Rolling resistance (units/s^2) as a force held for the coming step of dt;
// a ball slower than one step of it stops.
void rollingResistance(b2Body* bb, float rr, float dt);
// The collider's fixture on bb, whose object is bodyObj (the collider's own
// object or an ancestor). collide false: it meets nothing (mask 0).
b2Fixture* createFixture(b2Body* bb, const Collider& c, const GameObject& bodyObj, bool collide, std::uintptr_t user);
}  // namespace rules

}  // namespace platform
