#pragma once
// The table's only touch input. Every frame it reads the one finger, finds
// the touch area under it by a ray and turns the gesture into commands for
// the table controller: a tap turn, a drag turn, a flick turn and the power
// gesture on the ruler that ends in the strike. It only measures; the
// controller turns the cue and strikes. Gesture times are wall-clock, so
// they keep working whatever the game's time scale.
#include <string>

#include "platform/Math.h"
#include "platform/Ops.h"
#include "platform/Physics.h"

namespace platform {
class GameObject;
}
struct AimGuide;

struct TouchAiming {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* gameLogic = nullptr;  // receives the commands
    platform::GameObject* myCue = nullptr;      // centre of the turn gestures
    platform::GameObject* ruler = nullptr;    // power ruler: its world x is the coming shot's power
    AimGuide* aimGuide = nullptr;             // where its ghost ball stands (the ghost drag)
    platform::RaycastHit hit;
    float scW = 0;           // screen width in pixels when the object started
    float kf = 0.5f;         // gain of the drag turn
    float ka = 0;            // distance factor of the last drag turn
    float speed = 0;         // angle change of the last drag event
    float speedMov = 0;      // last clear drag direction, then the flick value
    float dist = 0;          // cue to finger at the last drag turn
    platform::Vec2 touchR;   // finger, world
    platform::Vec2 myCueV2;  // cue, world
    platform::Vec2 beginTouchPos;   // finger at the previous drag event
    platform::Vec2 beginTouchPosM;  // finger at touch-down
    platform::Vec2 beginPower;      // finger on screen when the power gesture began
    float deltaP = 0;        // ruler offset from where the power gesture starts it
    float moveCue = 64;      // world x of the ruler at the start of a power gesture
    bool onMoved = false;    // a flick was just sent
    std::string turnTmp;     // turn area in which the drag turn is armed
    double second = 0;       // wall clock at the last touch-down that started a gesture
    // Set only by a power gesture begun here. GameRecord::holds.onPower is shared with
    // the keyboard strike, which must not be released (cancelled) by us.
    bool ownPower = false;
    // A touch that began on the ghost ball (or the aim line near it): the
    // cue follows the finger until it lifts; no tap, drag turn or flick.
    bool ghostDrag = false;
    bool dragBehind = false;  // ... by the grab handle on the cue's side: the aim points away from the finger
    float lastStrike = 0;  // the power of the last strike the ruler gave (0: none yet)
    // Releases that pulled the ruler but struck nothing (a count: the looks
    // show "Too soft" when it grows). A touch on the grip without a pull is no try.
    int softReleases = 0;
    static constexpr float kSoftPull = 4;  // world units of ruler travel

    // How near the ghost ball (or the aim line by it) a finger takes hold of it, in pixels
    // of a window kGhostReachWidth wide; a wider window (a phone's full resolution) has
    // as many more pixels under the same finger, so the reach grows with its width.
    static constexpr float kGhostReach = 48;
    // How far back along the aim line from the ghost ball that reach extends, in the same pixels.
    static constexpr float kGhostLineReach = 160;
    static constexpr float kGhostReachWidth = 540;

    // Where the ruler rests between shots and slides to during one (world x).
    static constexpr float kRulerShown = 20, kRulerAside = -20;

    void start();
    void update();

    // The strike a release would give with the ruler at world x (0: none).
    float powerAt(float rulerX) const;
    // The same for where the ruler stands now, while our power gesture runs; else 0.
    float comingPower() const;

    void setRuler(bool set);
    void resetMove();

    // Wall-clock seconds; only differences of two readings mean anything.
    static double wallSeconds();
    // Direction of p seen from the cue, degrees counter-clockwise from +x, in (0, 360].
    static float angleAround(platform::Vec2 cue, platform::Vec2 p);

    static constexpr auto operations = platform::ops(
        "setRuler", &TouchAiming::setRuler,
        "resetMove", &TouchAiming::resetMove);

private:
    void touchDown(platform::Vec2 screen, platform::Vec2 p);
    bool onGhost(platform::Vec2 screen);
    void aimAt(platform::Vec2 p);
    void drag(platform::Vec2 screen, platform::Vec2 p, platform::Vec2 q);
    void touchUp(platform::Vec2 p);
    void releasePower();
    void moveRuler(float x);
    void stopCue();
    void send(const char* op);
    void send(const char* op, float v);
    void send(const char* op, bool v);
    platform::Body* cueBody() const;
};
