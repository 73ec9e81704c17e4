#pragma once
// Tweens move an object's world x, local x or scale over a duration of game
// time, after a delay, along one of the easing curves, then run a completion
// action. A tween dies with its object.
#include <functional>

#include "platform/Easing.h"
#include "platform/Math.h"

namespace platform {

class GameObject;

namespace tween {

using Done = std::function<void()>;

void moveX(GameObject& obj, float toWorldX, float duration, Ease ease, float delay = 0, Done done = {});
void moveLocalX(GameObject& obj, float toLocalX, float duration, Ease ease, float delay = 0, Done done = {});
void scale(GameObject& obj, Vec3 to, float duration, Ease ease, float delay = 0, Done done = {});

// Number of tweens still running on obj (tests and "is it moving" checks).
int runningOn(const GameObject& obj);

}  // namespace tween
}  // namespace platform
