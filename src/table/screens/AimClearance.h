#pragma once
// Keeps the table's popups off the aim. While the player aims, no message
// popup, level panel, points text ("+15 x 1") or star effect covers the
// black ball, the ghost ball, the guide's lines or the pocket the guide
// points at. The panels that slide in (the message popup, the level
// information) are placed, while they are out of view, in the half of the
// table the aim leaves free (with no aim, at their first place); whatever is in view and still over the aim (a
// points text over its pocket, a popup the aim has turned under) fades and
// comes back when the aim leaves it or the shot is played: a picture to
// kFaded, a part that draws text only to kTextFaded, where its text still
// reads against the felt through its faded panel. The
// level panel, which the player opened to read, keeps its full strength.
// The one owner of that rule; the table scene hands it the parts.
//
// The aim is read from the aim guide: its contact (the ghost ball and the
// end of the struck ball's line) and its forecast (the black ball's line
// after the contact, the pocket a line runs into).
#include <array>
#include <vector>

#include "platform/Math.h"

namespace platform {
class GameObject;
}
struct AimGuide;
struct AimContact;
struct ShotForecastResult;

// What of the aim must stay in view, in world units: round-ended strokes
// (a circle is a stroke of no length).
struct AimKeepOut {
    struct Stroke {
        platform::Vec2 a, b;
        float radius = 0;
    };
    std::array<Stroke, 8> strokes{};
    int count = 0;

    void add(platform::Vec2 a, platform::Vec2 b, float radius);
    // Whether any stroke reaches into the box (lo, hi corners).
    bool meets(platform::Vec2 lo, platform::Vec2 hi) const;
};

// The keep-out of an aim from the black ball at `cueBall`. `pockets` holds
// the pocket holes' centres, [1..6].
AimKeepOut aimKeepOut(platform::Vec2 cueBall, const AimContact& contact, const ShotForecastResult& forecast,
                      const std::array<platform::Vec2, 7>& pockets, float ballRadius);

// Of the candidate centres' y (world) for a box of half size `half` at x,
// the one to take: the current one while it is free, else the first free
// one, else the current one.
int freePlace(const AimKeepOut& aim, float x, const std::vector<float>& ys, platform::Vec2 half, int current);

struct AimClearance {
    platform::GameObject* gameObject = nullptr;

    // Room kept around each part of the aim (world units): a glance, not a squint.
    static constexpr float kMargin = 10;
    static constexpr float kPocketRadius = 30;
    // Opacity of a picture left over the aim, of a part that draws text
    // (at 0.3 a popup's text measured 2:1 on the felt), and how fast they get there.
    static constexpr float kFaded = 0.3f;
    static constexpr float kTextFaded = 0.8f;
    static constexpr float kFadeSeconds = 0.2f;

    AimGuide* guide = nullptr;  // and the pocket holes it knows
    platform::GameObject* myCue = nullptr;

    // A panel that slides in on local x inside its holder: the holder's
    // canvas y is chosen among the world heights `places` (the first is the
    // one for a table with no aim), while nothing on the holder is in view.
    // Whatever else rides on the holder fades over the aim like the panel.
    // While one of `spots` is shown (an end screen's empty part) the holder
    // stands there instead, drawn over that screen and never faded: the
    // screen hides the table and its aim.
    struct Slider {
        platform::GameObject* holder = nullptr;
        platform::GameObject* panel = nullptr;
        std::vector<float> places;
        int place = 0;
        std::vector<platform::GameObject*> spots;
        // False for a panel the player opens to read: placed clear of the aim
        // where it can be, never faded (faded, its text no longer reads).
        bool fades = true;
    };
    std::vector<Slider> sliders;
    // Canvas or world parts that stay where their own rules put them and fade over the aim.
    std::vector<platform::GameObject*> faders;

    void start();
    void update();
    // Puts the holders at their places again (the layout calls it when the window changes).
    void replace();

    bool aiming() const;
    AimKeepOut keepOut() const;

private:
    void fade(platform::GameObject* o, bool over, float dt);
    bool boxOf(const platform::GameObject& o, platform::Vec2& lo, platform::Vec2& hi) const;
    void placeHolder(Slider& s);
    static platform::GameObject* spotOf(const Slider& s);
    double lastTime_ = -1;
};
