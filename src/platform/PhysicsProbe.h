#pragma once
// A private copy of a few objects of the world, stepped on its own: what a
// push would do, asked before it is given. The copy takes each object's
// body settings, its present mass, velocity and sleep, and its colliders as
// they stand (active or not), and plays by the world's own rules (rolling
// resistance, restitution mixing, bullets, the same step). It never touches
// the world, its bodies or the random source.
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace platform {

class GameObject;

class PhysicsProbe {
public:
    PhysicsProbe();
    ~PhysicsProbe();
    PhysicsProbe(const PhysicsProbe&) = delete;
    PhysicsProbe& operator=(const PhysicsProbe&) = delete;

    // Copies the object with its Body (moving) and its own solid colliders;
    // its triggers are left out. Returns the item's index.
    int addBody(const GameObject& o);
    // Copies the object's own colliders as fixed shapes: solid ones push,
    // triggers only report. Returns the item's index.
    int addShape(const GameObject& o);

    // A force held for the next step, as Body::addForce gives it.
    void addForce(int item, Vec2 force);
    // Sets a moving item's velocity (a rule that turns a ball).
    void setVelocity(int item, Vec2 v);
    void step(float dt);
    // Takes an item out of play (a ball that fell into a pocket).
    void remove(int item);

    Vec2 position(int item) const;
    Vec2 velocity(int item) const;
    bool asleep(int item) const;

    // Touches that began in the last step: solid contacts and trigger entries.
    struct Touch {
        int a = -1, b = -1;
        bool trigger = false;
    };
    const std::vector<Touch>& touches() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
