#include "table/BallCentre.h"

#include "table/Ball.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "game/GameRecord.h"

void BallCentre::mark(platform::Collider& other, bool on) {
    auto& b = GameRecord::get();
    if (b.onPause || b.onShoot) return;
    if (!other.gameObject || other.gameObject->tag != "myCue" || !myBall) return;
    if (auto ball = myBall->get<Ball>()) ball->isCenter = on;
}

void BallCentre::onTriggerEnter(platform::Collider& other) { mark(other, true); }
void BallCentre::onTriggerExit(platform::Collider& other) { mark(other, false); }
