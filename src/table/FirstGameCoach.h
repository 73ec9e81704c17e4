#pragma once
// The first game's coach: on the first game ever (the settings counted no
// game before it) an animated finger shows, once each and in turn, the
// ghost-ball drag, a tap on a side and the ruler, with a line of text for
// each. The first strike ends it at once, also one struck before the lesson
// began (a quick player, the Space key); so does the end of the third. The
// caption makes way for the message popup and the level information panel.
// It only shows: the finger touches nothing, and while it plays it keeps
// the game awake (it animates), then never again.
#include <array>

#include "platform/Math.h"

namespace platform {
class GameObject;
}
struct TableController;
struct AimGuide;

struct FirstGameCoach {
    platform::GameObject* gameObject = nullptr;  // the finger's carrier (world): its place is the fingertip

    TableController* logic = nullptr;
    AimGuide* aimGuide = nullptr;
    platform::GameObject* finger = nullptr;   // child of the carrier
    platform::GameObject* press = nullptr;    // ring under the fingertip while it presses
    platform::GameObject* caption = nullptr;  // canvas panel with the line
    platform::GameObject* captionText = nullptr;
    platform::GameObject* grip = nullptr;     // "powerPoint"
    platform::GameObject* popup = nullptr;    // the message popup: the caption waits while it is in
    platform::GameObject* infoPanel = nullptr;  // the level information panel: so does it for this

    // Seconds of game time each gesture is shown.
    static constexpr float kStepTime = 2.6f;

    enum class Step { Waiting, Drag, Tap, Ruler, Done };
    Step step = Step::Waiting;
    float t = 0;  // seconds into the step

    void start();
    void update();

private:
    void begin(Step s);
    void end();
    void place(float share);
    platform::Vec2 dragFrom_, dragCentre_;
    float dragAngle_ = 0;
};
