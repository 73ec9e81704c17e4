#pragma once
// A small collider at a ball's centre. When the cue's aim collider lies over
// it at the strike, the ball is marked isCenter: a shot aimed dead at the
// ball's centre gets no aim help on Normal and Hard. The table controller
// asks at each strike, from where the cue points then, so the mark never
// depends on how the cue got there (a replay gives only the final angle).
namespace platform {
class GameObject;
struct Collider;
}  // namespace platform

struct BallCentre {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* myCue = nullptr;  // kept for the scene
    platform::GameObject* myBall = nullptr;

    // Marks (or unmarks) the ball by whether `aim` overlaps this centre now.
    void markFrom(const platform::Collider& aim);
};
