/*
 * Sets or clears the ball's isCenter from one overlap test; if either part is missing, the mark
 * stays unchanged.
 */
#include "table/BallCentre.h"

#include "table/Ball.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

void BallCentre::markFrom(const platform::Collider& aim) {
    if (!myBall || !gameObject) return;
    auto ball = myBall->get<Ball>();
    auto centre = gameObject->get<platform::Collider>();
    if (ball && centre) ball->isCenter = platform::overlap(aim, *centre);
}
