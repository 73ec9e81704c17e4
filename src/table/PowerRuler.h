#pragma once
// The power ruler's looks and the cue's draw-back. The touch part keeps the
// ruler's carrier ("lineika") and its grip ("powerPoint") and says what a
// release would strike; this draws it: a track from the grip to the right
// edge that fills from green to red as the grip is dragged, the knob under
// the finger, the coming power as a number, and the cue drawn back along
// its line in proportion. When a strike hides the cue, a copy of the stick
// strokes forward into the black ball. A release too weak to strike
// springs back with a word that says so.
#include "platform/Math.h"

namespace platform {
class GameObject;
}
struct TouchAiming;

struct PowerRuler {
    platform::GameObject* gameObject = nullptr;

    TouchAiming* touch = nullptr;
    platform::GameObject* track = nullptr;   // world pieces, children of the ruler band
    platform::GameObject* fill = nullptr;
    platform::GameObject* knob = nullptr;
    platform::GameObject* number = nullptr;  // a world text on a dark pill
    platform::GameObject* myCue = nullptr;
    platform::GameObject* cueStick = nullptr;  // child of the cue
    platform::GameObject* strokeStick = nullptr;  // world copy that plays the forward stroke
    platform::GameObject* tooSoft = nullptr;  // a world text on a pill: a release that struck nothing

    // Cue units drawn back per unit of power, and the most it goes back.
    static constexpr float kDrawBack = 7, kMaxDrawBack = 70;
    // The full colour range spans this much power (the keys' strongest strike).
    static constexpr float kFullPower = 9;
    static constexpr float kStrokeTime = 0.08f;
    // Seconds the "Too soft" word stays after a weak release.
    static constexpr float kTooSoftTime = 1.5f;

    // From the layout: the grip's rest x, the track's right end (world) and
    // the window's pixels per world unit.
    void arrange(float restX, float endX, float pixelsPerUnit);

    void start();
    void update();

    float stickRestX = 0;  // the stick's local x at rest
    float shownPower = -1;

    // The first game's coach shows a pull of the grip by this many window
    // pixels (<0: none): the knob, the power and the cue's draw-back as a
    // finger would give them. Looks only: the ruler and the strike never see it.
    void showDemo(float fingerPixels);
    float pixelsPerUnit() const { return ppu_; }

private:
    void show(float power);
    float restX_ = 0, endX_ = 0, ppu_ = 1;
    float drawBack_ = 0;
    bool cueWasShown_ = false;
    float stroke_ = -1;  // seconds into the forward stroke, <0: none
    platform::Vec2 strokeFrom_, strokeDir_;
    float strokeLength_ = 0;
    bool wasHeld_ = false;
    int softSeen_ = 0;
    float tooSoftLeft_ = 0;
    float demoPixels_ = -1, demoPower_ = 0;
};
