#include "scenes/TableLayout.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/PowerRuler.h"
#include "table/screens/AimClearance.h"
#include "table/TouchAiming.h"

using platform::Vec2;
using platform::Vec3;
namespace view = platform::view;

TableLayoutFrame TableLayout::frameFor(float width, float height, platform::App::Insets insets, float pixelsPerPoint) {
    TableLayoutFrame f;
    if (width <= 0 || height <= 0) return f;
    float s = view::canvasScaleFor(width, height);
    Vec2 half = view::canvasHalfExtentFor(width, height);
    float byWidth = kMaxWidthShare * 2 * half.x / (2 * kTableHalfW);
    auto byHeight = [&](float bands) { return (2 * half.y - bands) / (2 * kTableHalfH); };
    float before = std::max(0.05f, std::min(byWidth, byHeight(kTopBand + kBottomBand)));
    // The insets in canvas units push the bands inwards, beyond the margins
    // the bands already keep at the window's edges.
    float topIn = std::max(0.0f, insets.top) / s, bottomIn = std::max(0.0f, insets.bottom) / s;
    float topPush = std::max(0.0f, topIn - kBarEdge);
    float bottomPush = 0;
    if (bottomIn > 0) {
        float gripMargin = kBottomBand * 0.5f - kGripHalfH * before;  // the largest grip is the one without insets
        bottomPush = std::max(0.0f, bottomIn + kGripAboveInset * pixelsPerPoint / s - gripMargin);
    }
    float topBand = kTopBand + topPush, bottomBand = kBottomBand + bottomPush;
    float k = std::max(0.05f, std::min(byWidth, byHeight(topBand + bottomBand)));
    if (topPush + bottomPush > 0 && k < before)
        k = std::max(k, std::min(before, byHeight(topBand - kBarGap + bottomBand - kGripGap)));
    f.canvasPerUnit = k;
    f.pixelsPerUnit = k * s;
    // The table stands in the middle of what the two bands leave; on a tall
    // window the bands keep to the edges, under the thumbs. A table taller
    // than that space takes from both gaps alike.
    float spaceTop = half.y - topBand, spaceBottom = -half.y + bottomBand;
    float over = std::max(0.0f, 2 * kTableHalfH * k - (spaceTop - spaceBottom));
    float gaps = kBarGap + kGripGap;
    float tableCanvasY = (spaceTop + over * kBarGap / gaps + spaceBottom - over * kGripGap / gaps) * 0.5f;
    f.cameraY = -tableCanvasY / k;
    f.topBarY = half.y - topPush - kTopBand * 0.5f;
    f.rulerY = f.cameraY + (-half.y + bottomPush + kBottomBand * 0.5f) / k;
    f.gripX = (-half.x + 2 * half.x * kGripShare) / k;
    f.trackEndX = (half.x - 12) / k;
    return f;
}

void TableLayout::start() { apply(); }

void TableLayout::update() {
    auto& app = platform::Engine::get().app;
    float zoom = 1;
    if (camera)
        if (auto c = camera->get<platform::Camera>()) zoom = c->zoom;
    if (app.screenWidth != width_ || app.screenHeight != height_ || zoom != zoom_ || !(app.safeInsets == insets_))
        apply();
}

namespace {
void place(platform::GameObject* o, float x, float y) {
    if (o) o->setPosition(Vec3{x, y, o->position().z});
}
void placeLocal(platform::GameObject* o, float x, float y) {
    if (o) o->setLocalPosition(Vec3{x, y, o->localPosition().z});
}
// A world area under a canvas button, as large as the button.
void under(platform::GameObject* area, platform::GameObject* button, float canvasPerUnit) {
    if (!area || !button) return;
    Vec2 w = view::screenToWorld(view::screenPositionOf(*button));
    place(area, w.x, w.y);
    auto r = button->get<platform::Rect>();
    auto c = area->get<platform::Collider>();
    if (r && c) c->setBoxSize({r->width / canvasPerUnit, r->height / canvasPerUnit});
}
}  // namespace

void TableLayout::apply() {
    auto& app = platform::Engine::get().app;
    width_ = app.screenWidth;
    height_ = app.screenHeight;
    insets_ = app.safeInsets;
    frame = frameFor(static_cast<float>(width_), static_cast<float>(height_), insets_, app.pixelsPerPoint);

    zoom_ = 1;
    if (camera) {
        if (auto c = camera->get<platform::Camera>()) {
            zoom_ = c->zoom;
            // The controller's zoom factor stays a factor: the base scale takes it in.
            c->unitsToCanvas = frame.canvasPerUnit / (c->zoom != 0 ? c->zoom : 1);
        }
        place(camera, 0, frame.cameraY);
    }

    if (topBar) placeLocal(topBar, 0, frame.topBarY);
    if (popupPlaces) popupPlaces->replace();

    if (ruler) {
        // Only y: the ruler's x is the coming shot's power and the touch part's.
        Vec3 p = ruler->position();
        ruler->setPosition(Vec3{p.x, frame.rulerY, p.z});
    }
    if (grip) placeLocal(grip, frame.gripX - TouchAiming::kRulerShown, 0);
    if (rulerBand) place(rulerBand, 0, frame.rulerY);
    if (rulerLook) rulerLook->arrange(frame.gripX, frame.trackEndX, frame.pixelsPerUnit);
    if (arrowAnchor) place(arrowAnchor, frame.gripX + 80, frame.rulerY);
    if (watchBar) placeLocal(watchBar, 0, (frame.rulerY - frame.cameraY) * frame.canvasPerUnit);
    if (powerMarkerTarget) place(powerMarkerTarget, frame.gripX, frame.rulerY + 46);  // above the grip, clear of it

    under(infoTextCollider, infoText, frame.canvasPerUnit);
    under(pauseArea, pauseButton, frame.canvasPerUnit);
    if (powerMarker && powerMarkerTarget) {
        Vec2 c = view::screenToCanvas(view::worldToScreen(powerMarkerTarget->position().xy()));
        powerMarker->setPosition(Vec3{c.x, c.y, powerMarker->position().z});
    }
}
