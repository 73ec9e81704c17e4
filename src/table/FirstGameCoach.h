#pragma once
// The first game's coach: on the first game ever (the settings counted no
// game before it) an animated finger shows, in turn, the ghost-ball drag, a
// tap on a side and the ruler, with a line of text for each. The finger
// works the real thing: the drag turns the cue and its ghost ball, the taps
// turn the cue a step each, the pull draws the ruler's grip and the cue
// back. A demonstration strikes nothing and, when it ends, hands the aim
// back as the player had it. A gesture the player has not yet made is shown
// again after kRepeatAfter seconds of game time without a finger down. The
// first strike ends it at once, also one struck before the lesson began (a
// quick player, the Space key); so does the player having made all three.
//
// The player always comes first: a finger down, an aim key or a strike
// hands the aim back before they act on it (the table controller calls
// handBack first each frame and before a strike). The caption hides while a
// finger is down, makes way for the message popup and the level
// information panel, and stands where it covers none of the aim (the black
// ball, the ghost ball, the guide's lines): hidden where no place is free.
// It keeps the game awake while it animates or waits to repeat.
#include <array>
#include <initializer_list>
#include <vector>

#include "platform/Math.h"
#include "table/screens/AimClearance.h"

namespace platform {
class GameObject;
}
struct TableController;
struct AimGuide;
struct TouchAiming;
struct PowerRuler;

struct FirstGameCoach {
    platform::GameObject* gameObject = nullptr;  // the finger's carrier (world): its place is the fingertip

    TableController* logic = nullptr;
    AimGuide* aimGuide = nullptr;
    TouchAiming* touch = nullptr;       // what the player's fingers did
    PowerRuler* rulerLook = nullptr;    // draws the demonstrated pull
    AimClearance* clearance = nullptr;  // what of the aim the caption keeps off
    platform::GameObject* finger = nullptr;   // child of the carrier
    platform::GameObject* press = nullptr;    // ring under the fingertip while it presses
    platform::GameObject* captionHolder = nullptr;  // canvas: the coach places it
    platform::GameObject* caption = nullptr;  // canvas panel with the line, on the holder
    platform::GameObject* captionText = nullptr;
    platform::GameObject* grip = nullptr;     // "powerPoint"
    platform::GameObject* popup = nullptr;    // the message popup: the caption waits while it is in
    platform::GameObject* infoPanel = nullptr;  // the level information panel: so does it for this

    // Seconds of game time each gesture is shown.
    static constexpr float kStepTime = 2.6f;
    // A gesture not yet made comes again after this long without a finger down.
    static constexpr float kRepeatAfter = 6;
    // The world heights the caption may stand at, the first preferred.
    std::vector<float> captionPlaces{330, -330, 0, 180, -180};

    enum class Step { Waiting, Drag, Tap, Ruler, Resting, Done };
    Step step = Step::Waiting;
    float t = 0;  // seconds into the step (Resting: since the last demonstration or lift)
    // The gestures the player has made: drag, tap, ruler.
    std::array<bool, 3> made{};
    // How often each gesture has been shown.
    std::array<int, 3> shown{};
    int captionPlace = 0;

    void start();
    void update();
    // Ends a demonstration the player is about to act over (or any strike),
    // the aim as they had it unless someone else has turned the cue since.
    void handBack(bool strike);
    bool demonstrating() const { return demo_; }

private:
    void begin(Step s);
    void rest();
    void end();
    void stopDemo(bool restore);
    void watchPlayer();
    void place(float share);
    void placeCaption(bool wanted);
    bool captionFree(float worldY, std::initializer_list<const AimKeepOut*> aims) const;
    void turnCue(float angle);
    bool demo_ = false;        // the cue or the ruler shows the demonstration
    float playerAngle_ = 0;    // the aim the player had
    float shownAngle_ = 0;     // the angle the demonstration put on the cue
    platform::Vec2 dragCentre_;
    float dragReach_ = 0;
    bool dragBehind_ = false;
    AimKeepOut playerAim_;     // the player's aim, kept clear while the demonstration moves it
    std::array<AimKeepOut, 2> swingAim_{};  // the drag's aim at each end of its swing
};
