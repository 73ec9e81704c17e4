#pragma once
// Where the table, its head-up bar and the power ruler stand in a window of
// a given size: one rule, applied when the table scene starts and again
// whenever the window's size (or the camera's zoom) changes, so the picture
// never depends on the resize history.
//
// The table with its rails takes as much of the window as the bar above it
// and the ruler below it leave, up to nearly the full width: on a 9:16
// phone about four fifths of the width, on a taller one nearly all of it,
// with the bar and the ruler at the window's edges. The ruler's grip sits
// near the left edge, so a drag across the screen reaches the keys' range.
//
// A phone's notch and home bar (the safe-area insets) push the bar down and
// the ruler up: the bar starts below the top inset, the grip sits at least
// 16 points above the bottom inset. The table keeps the width it has without
// insets as long as the window's height holds it, also by closing the gaps
// between the table and the bands; only then does it shrink.
#include "platform/App.h"
#include "platform/Math.h"

namespace platform {
class GameObject;
}
struct PowerRuler;
struct AimClearance;

struct TableLayoutFrame {
    float canvasPerUnit = 1;  // canvas units per world unit
    float cameraY = 0;        // world y at the window's centre
    float topBarY = 0;        // canvas y of the head-up bar's centre
    float rulerY = 0;         // world y of the power ruler
    float gripX = 0;          // world x of the grip's centre at rest
    float trackEndX = 0;      // world x of the ruler's right end
    float pixelsPerUnit = 1;  // window pixels per world unit
};

struct TableLayout {
    platform::GameObject* gameObject = nullptr;

    // World extent of the table with its rails and pocket rims.
    static constexpr float kTableHalfW = 300, kTableHalfH = 537;
    // Canvas units kept for the head-up bar above and the ruler below.
    static constexpr float kTopBand = 104, kBottomBand = 120;
    // Inside the bands: the bar's margin above it and its gap to the table;
    // the gap between the grip's top and the table.
    static constexpr float kBarEdge = 6, kBarGap = 6, kGripGap = 30;
    // The grip's half height (world units) and its clearance above a bottom inset (points).
    static constexpr float kGripHalfH = 26, kGripAboveInset = 16;
    // The table may take this much of the width at most.
    static constexpr float kMaxWidthShare = 0.96f;
    // The grip's centre this far across the window from the left edge.
    static constexpr float kGripShare = 0.075f;

    static TableLayoutFrame frameFor(float width, float height, platform::App::Insets insets = {},
                                     float pixelsPerPoint = 1);

    platform::GameObject* camera = nullptr;
    platform::GameObject* ruler = nullptr;       // "lineika": its x stays the touch part's
    platform::GameObject* grip = nullptr;        // "powerPoint", a child of the ruler
    platform::GameObject* rulerBand = nullptr;   // the ruler's looks ...
    PowerRuler* rulerLook = nullptr;             // ... and what draws them
    platform::GameObject* topBar = nullptr;      // canvas
    AimClearance* popupPlaces = nullptr;         // puts the popup's holder at its height again
    platform::GameObject* infoText = nullptr;    // canvas button ...
    platform::GameObject* infoTextCollider = nullptr;  // ... and the world area under it
    platform::GameObject* pauseButton = nullptr;       // canvas button ...
    platform::GameObject* pauseArea = nullptr;         // ... and the world area under it
    platform::GameObject* powerMarker = nullptr;       // canvas
    platform::GameObject* powerMarkerTarget = nullptr; // world
    platform::GameObject* arrowAnchor = nullptr;       // world
    platform::GameObject* watchBar = nullptr;          // canvas: over the ruler's band while a game is watched

    TableLayoutFrame frame;

    void start();
    void update();
    void apply();

private:
    int width_ = 0, height_ = 0;
    platform::App::Insets insets_;
    float zoom_ = 0;
};
