#pragma once
// Physics of the world: one Box2D world with zero gravity, owned here.
// Objects take part through two components:
//   Body     - a rigid body on its object (dynamic, kinematic or static)
//   Collider - a shape; it hangs on the Body of its object or of the nearest
//              ancestor that has one, else on a static body of its own
// World units are the scene's; Box2D sees them at 100 units = 1 m, the size
// its tolerances are tuned for (balls of 19.5 units are 0.195 m).
//
// Bodies and fixtures are made lazily at the next step or ray cast, so a
// scene can set fields after add<>(). An object's active flag switches its
// body and fixtures on and off (checked at every step and ray cast).
//
// Contact and trigger callbacks are collected during the world step and
// delivered after it, to the components of both objects (hooks in
// GameObject.h); nothing touches Box2D bodies inside the step. Physics
// writes the positions and angles of moving bodies back to their objects
// after each step; code that moves an object teleports its body
// (syncBodyFromTransform, called by GameObject).
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Math.h"

class b2Body;
class b2Fixture;

namespace platform {

class GameObject;
struct Collider;

// 100 world units are one Box2D metre.
constexpr float kUnitsPerMeter = 100.0f;

struct Body {
    enum class Type { Dynamic, Kinematic, Static };

    GameObject* gameObject = nullptr;

    // Set before the first step; later changes go through the setters.
    Type type = Type::Dynamic;
    bool bullet = false;
    float mass = 0;     // 0: from the colliders' density
    float inertia = 0;  // mass x units^2; 0: from the shapes
    float linearDamping = 0;
    float angularDamping = 0;
    // Constant deceleration in units/s^2 while moving: rolling balls slow
    // at a steady rate instead of creeping on. Applied as a force each step.
    float rollingResistance = 0;
    bool allowSleep = true;
    // Meets only other touch-only bodies: made in a world of its own that
    // rays see too (touch areas, an aiming line). Set before the first step.
    bool touchOnly = false;

    Body();
    ~Body();
    // A copy takes the settings, never the Box2D body.
    Body(const Body& o);
    Body& operator=(const Body&) = delete;

    Vec2 velocity() const;  // units per second
    void setVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second, counter-clockwise
    void setAngularVelocity(float degPerSec);
    void setKinematic(bool on);
    bool isKinematic() const { return type == Type::Kinematic; }
    void setType(Type t);
    // A force held for one physics step: dv = F * dt / m.
    void addForce(Vec2 force);
    // A torque held for one step: dw = T * dt / I (degrees per second).
    void addTorque(float torque);
    bool isSleeping() const;
    void wakeUp();

    b2Body* b2() const { return body_; }
    bool ensure();  // makes the Box2D body when it does not exist yet

private:
    friend struct Collider;
    friend struct PhysicsAccess;
    void applyMass();
    b2Body* body_ = nullptr;
    bool enabled_ = true;
    Vec2 pendingVelocity_{};
    float pendingAngular_ = 0;
};

struct Collider {
    enum class Shape { Circle, Box, Polygon, Chain };

    GameObject* gameObject = nullptr;

    Shape shape = Shape::Circle;
    float radius = 10;             // circle
    Vec2 size{20, 20};             // box: full width and height
    Vec2 offset{};                 // centre in the object's frame (box, circle)
    float boxAngle = 0;            // degrees, box only
    std::vector<Vec2> points;      // polygon (convex, <= 8) or chain, object frame
    bool loop = true;              // chain
    bool isTrigger = false;        // sensor: reports overlaps, never pushes
    bool raycastable = true;       // false: rays pass through it
    bool touchOnly = false;        // its own static body is touch-only (see Body)
    float density = 1;
    float friction = 0.2f;
    float restitution = 0;
    float restitutionThreshold = 1;  // units per second below which nothing bounces

    Collider();
    ~Collider();
    Collider(const Collider& o);
    Collider& operator=(const Collider&) = delete;

    float getRadius() const { return radius; }
    void setRadius(float r);
    // A box's new full size, the fixture remade to it.
    void setBoxSize(Vec2 s);

    // The Body this collider hangs on (its own static one included), if made.
    Body* attachedBody() const { return body_; }
    bool ensure();
    std::uint64_t id() const { return id_; }
    b2Fixture* fixture() const { return fixture_; }

private:
    friend struct PhysicsAccess;
    void makeFixture();
    void dropFixture();
    std::uint64_t id_;
    Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    Body* ownStatic_ = nullptr;  // made when no ancestor has a Body
    bool effective_ = true;      // owner active: collides and is hit by rays
};

// What a contact callback receives: the other side and how fast they met.
struct Contact {
    GameObject* other = nullptr;
    Collider* otherCollider = nullptr;
    Collider* collider = nullptr;  // this object's collider
    Vec2 relativeVelocity;         // this body's velocity minus the other's, units/s
    Vec2 point;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec2 point;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

constexpr float kRayUnbounded = std::numeric_limits<float>::infinity();

// The first collider along the ray, sensors included, skipping the colliders
// of `ignore` (and of its body) and those marked not raycastable (and the
// touch-only ones when touchToo is false). A ray that
// starts inside a shape reports that shape at distance 0 (when several hold
// the origin: a trigger before a solid shape, then the smallest), which is
// what a touch on an area wants.
RaycastHit raycast(Vec2 origin, Vec2 dir, float maxDist = kRayUnbounded, const GameObject* ignore = nullptr,
                   bool touchToo = true);

// Whether the two colliders' shapes overlap where their objects stand now,
// in whichever worlds they are; false for a collider not made yet.
bool overlap(const Collider& a, const Collider& b);

// One fixed step: fixedUpdate hooks have run; steps the world and delivers
// contact and trigger callbacks after the step.
void physicsStep(float dt);
// Drops every body: the scene is being replaced.
void physicsReset();
// Makes pending bodies and follows active flags now (steps and rays do it).
void physicsSync();
// Whether any body still moves (or is still to be made): while one does,
// the game does not rest.
bool physicsMoving();

}  // namespace platform
