#include "table/TouchAiming.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/View.h"
#include "game/GameRecord.h"
#include "game/WatchedGame.h"
#include "table/AimGuide.h"
#include "table/CueTurn.h"
#include "table/Strike.h"

using platform::Engine;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kRulerSlide = 0.3f;

bool isTurnArea(const std::string& n) { return n == "turnLeft" || n == "turnRight"; }
}  // namespace

double TouchAiming::wallSeconds() { return Engine::get().wallTime(); }

float TouchAiming::angleAround(Vec2 cue, Vec2 p) {
    float dx = cue.x - p.x;
    float dy = cue.y - p.y;
    return (dy < 0 ? 90.0f : 270.0f) - std::atan(dx / dy) * 57.295776f;
}

platform::Body* TouchAiming::cueBody() const { return myCue ? myCue->get<platform::Body>() : nullptr; }

void TouchAiming::send(const char* op) {
    if (gameLogic) gameLogic->send(op);
}
void TouchAiming::send(const char* op, float v) {
    if (gameLogic) gameLogic->send(op, platform::Value{v});
}
void TouchAiming::send(const char* op, bool v) {
    if (gameLogic) gameLogic->send(op, platform::Value{v});
}

void TouchAiming::moveRuler(float x) {
    if (!ruler) return;
    Vec3 p = ruler->position();
    ruler->setPosition(Vec3{x, p.y, p.z});
}

void TouchAiming::stopCue() {
    if (auto body = cueBody()) {
        body->setVelocity({});
        body->setAngularVelocity(0);
    }
}

void TouchAiming::start() { scW = static_cast<float>(Engine::get().app.screenWidth); }

void TouchAiming::update() {
    auto& b = GameRecord::get();
    // A watched game of the world top aims only as its replay says.
    if (b.holds.onPause || watchedGame::watching()) return;

    auto& input = Engine::get().input;
    if (input.touchCount() != 1) {
        // A finger lost off the areas (or a second finger) leaves the ruler
        // held; it lets go once the screen is empty.
        if (input.touchCount() == 0 && b.holds.onPower && ownPower) releasePower();
        return;
    }

    const auto& touch = input.touch(0);
    touchR = platform::view::screenToWorld(touch.position);
    myCueV2 = myCue ? myCue->position().xy() : Vec2{};

    hit = platform::raycast(touchR, Vec2{0, -1});
    if (!hit || !hit.object || hit.object->name == "infoText") return;
    if (b.holds.onShoot) return;

    switch (touch.phase) {
        case TouchPhase::Began: touchDown(touch.position, touchR); break;
        case TouchPhase::Moved: drag(touch.position, touchR, myCueV2); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: touchUp(touchR); break;
        case TouchPhase::Stationary: break;
    }
}

void TouchAiming::touchDown(Vec2 screen, Vec2 p) {
    // Right after a flick a new touch must not stop the spin.
    if (onMoved) return;
    ghostDrag = false;
    auto& b = GameRecord::get();
    const std::string& area = hit.object->name;

    if (area == "powerPoint") {
        // The width of the window as it is now: after a resize the drag
        // across the screen still spans the same range of power.
        scW = static_cast<float>(Engine::get().app.screenWidth);
        beginPower = screen;
        moveRuler(moveCue);
        if (auto body = cueBody()) {
            body->setKinematic(true);
            body->setVelocity({});
            body->setAngularVelocity(0);
        }
        b.holds.onPower = true;
        ownPower = true;
    }

    if (!b.holds.onPower && onGhost(screen)) {
        ghostDrag = true;
        stopCue();
        return;
    }

    if (!b.holds.onPower) {
        if (area == "turnLeft") send("oneLeft");
        else if (area == "turnRight") send("oneRight");
        second = wallSeconds();
        speedMov = 0;
        beginTouchPos = p;
        beginTouchPosM = p;
        stopCue();
    }
}

void TouchAiming::drag(Vec2 screen, Vec2 p, Vec2 q) {
    auto& b = GameRecord::get();
    if (b.holds.onPower) {
        // Only our own gesture moves the ruler (a keyboard strike shares the flag).
        if (!ownPower) return;
        deltaP = strike::rulerTravel(screen.x - beginPower.x);
        moveRuler(moveCue + deltaP);
        send("setPowerMarker", true);
        return;
    }

    if (ghostDrag) {
        aimAt(p);
        return;
    }

    const std::string& area = hit.object->name;
    if (isTurnArea(area)) {
        if (turnTmp != area) {
            turnTmp = area;  // the first drag event in an area only arms the turn
        } else {
            float delta = angleAround(q, p) - angleAround(q, beginTouchPos);
            speed = delta;
            // 180 or more is the finger crossing the cue's +x direction, not a turn.
            if (std::fabs(delta) < 180) {
                if (std::fabs(delta) > 1) speedMov = delta;
                if (wallSeconds() - second > cueTurn::kDragDelay) {
                    dist = platform::distance(q, p);
                    ka = cueTurn::dragFactor(dist, static_cast<float>(Engine::get().app.screenWidth));
                    send("setTouchTurn", cueTurn::dragTurn(ka, delta, kf));
                    stopCue();
                }
            }
        }
    }
    beginTouchPos = p;
}

void TouchAiming::touchUp(Vec2 p) {
    auto& b = GameRecord::get();
    if (b.holds.onPower) {
        if (ownPower) releasePower();
        return;
    }

    onMoved = false;
    if (ghostDrag) {
        ghostDrag = false;  // the aim stays where the finger left it
        return;
    }
    double t = wallSeconds() - second;
    float s = platform::distance(beginTouchPosM, p);
    if (cueTurn::isFlick(t, s, speedMov)) {
        onMoved = true;
        float value = cueTurn::flickSpin(speedMov, s);
        speedMov = value;
        send("moveTurn", value);
        platform::invoke(*this, "resetMove", b.tuning.timeResetMove);
    }
}

bool TouchAiming::onGhost(Vec2 screen) {
    dragBehind = false;
    if (!aimGuide || !myCue || !myCue->activeInHierarchy()) return false;
    Vec2 ghost = platform::view::worldToScreen(aimGuide->contact.ghost);
    Vec2 cue = platform::view::worldToScreen(myCue->position().xy());
    // Never below the reach of the reference window: a small window keeps a finger's room.
    float k = std::max(1.0f, static_cast<float>(Engine::get().app.screenWidth) / kGhostReachWidth);
    const float reach = kGhostReach * k, lineReach = kGhostLineReach * k;
    if (aimGuide->handleShown() &&
        platform::distance(screen, platform::view::worldToScreen(aimGuide->handleAt())) <= reach) {
        // A handle on the cue's side turns the aim as the cue's butt would.
        dragBehind = aimGuide->handleBehind();
        return true;
    }
    if (platform::distance(screen, ghost) <= reach) return true;
    // Or on the aim line a little way back from the ghost ball (not on the black ball itself).
    Vec2 line = ghost - cue;
    float len = line.length();
    if (len <= 0) return false;
    Vec2 d = line * (1 / len);
    float along = platform::dot(screen - cue, d);
    float across = std::fabs(platform::dot(screen - cue, Vec2{-d.y, d.x}));
    return across <= reach && along <= len && along >= std::max(reach, len - lineReach);
}

void TouchAiming::aimAt(Vec2 p) {
    Vec2 q = myCue ? myCue->position().xy() : Vec2{};
    Vec2 d = dragBehind ? q - p : p - q;
    // Right on the black ball the finger gives no direction.
    if (d.length() < 4) return;
    float want = std::atan2(d.y, d.x) * 57.295776f;
    float delta = std::remainder(want - (myCue ? myCue->angle() : 0.0f), 360.0f);
    if (delta != 0) send("setTouchTurn", delta);
    stopCue();
    // Drawn this frame, so the ghost ball stays under the finger.
    if (aimGuide) aimGuide->update();
}

void TouchAiming::releasePower() {
    auto& b = GameRecord::get();
    ownPower = false;
    if (b.holds.onShoot) {
        // A keyboard strike went off while the ruler was held: that shot owns
        // the flag now, and a second strike or a put-back would spoil it.
        send("setPowerMarker", false);
        return;
    }
    deltaP = (ruler ? ruler->position().x : moveCue) - moveCue;
    float power = powerAt(moveCue + deltaP);
    // The guide goes back to the keys' power once the ruler is let go: that is what Space strikes next.
    if (power > 0) {
        lastStrike = power;
    } else if (deltaP > kSoftPull) {
        ++softReleases;  // pulled, but not far enough: the ruler's looks say so
    }
    send("setShoot", power);
    send("setPowerMarker", false);
    if (auto body = cueBody()) body->setKinematic(false);
    b.holds.onPower = false;
}

float TouchAiming::powerAt(float rulerX) const { return strike::powerOf(rulerX - moveCue, scW); }

float TouchAiming::comingPower() const {
    if (!ownPower || !ruler || !GameRecord::get().holds.onPower) return 0;
    return powerAt(ruler->position().x);
}

void TouchAiming::setRuler(bool set) {
    if (!ruler) return;
    platform::tween::moveX(*ruler, set ? kRulerShown : kRulerAside, kRulerSlide, platform::Ease::OutExpo);
}

void TouchAiming::resetMove() {
    onMoved = false;
    turnTmp.clear();
}
