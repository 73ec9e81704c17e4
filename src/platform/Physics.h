#pragma once
// Physics of the world: one Box2D world with zero gravity. Placeholder
// entry points; the physics layer proper fills them.
namespace platform {

class GameObject;
struct Collider;
struct Contact;

// One fixed step: fixedUpdate hooks have run; steps the world and delivers
// contact and trigger callbacks after the step.
void physicsStep(float dt);
// Drops every body: the scene is being replaced.
void physicsReset();

}  // namespace platform
