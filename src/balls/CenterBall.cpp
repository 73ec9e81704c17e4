/*
 * Marks myBall as isCenter while a "myCue" object is inside this trigger; during a pause or shot
 * both enter and exit are ignored, so the mark stays as it was.
 */
#include "balls/CenterBall.h"

#include "balls/Balls.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "state/Balance.h"

void CenterBall::mark(platform::Collider& other, bool on) {
    auto& b = Balance::get();
    if (b.onPause || b.onShoot) return;
    if (!other.gameObject || other.gameObject->tag != "myCue" || !myBall) return;
    if (auto ball = myBall->get<Balls>()) ball->isCenter = on;
}

void CenterBall::onTriggerEnter(platform::Collider& other) { mark(other, true); }
void CenterBall::onTriggerExit(platform::Collider& other) { mark(other, false); }
