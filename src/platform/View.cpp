/*
 * Maps points between screen, canvas and world, with the canvas as the middle step: world to
 * screen goes through it in both directions. Window size and camera are read anew on each call, so
 * a result holds only until one of them changes. canvasOf() decides whether an object's position
 * counts as canvas or world units.
 */
#include "platform/View.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace platform::view {

// The smaller ratio wins, so the whole reference box fits: 1080 x 2400 gives min(1.5, 1.875) =
// 1.5.
float canvasScaleFor(float width, float height) { return std::min(width / kCanvasWidth, height / kCanvasHeight); }

Vec2 canvasHalfExtentFor(float width, float height) {
    float s = canvasScaleFor(width, height);
    // The second test also keeps a window of zero size from dividing by zero. An upright 1080 x
    // 2400 window at scale 1.5 gives 360 x 800.
    if (width > height || s <= 0) return {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
    return {width * 0.5f / s, height * 0.5f / s};
}

float canvasScale() {
    auto& app = Engine::get().app;
    return canvasScaleFor(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
}

Vec2 canvasHalfExtent() {
    auto& app = Engine::get().app;
    return canvasHalfExtentFor(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
}

Vec2 canvasToScreen(Vec2 c) {
    auto& app = Engine::get().app;
    float s = canvasScale();
    return {app.screenWidth * 0.5f + c.x * s, app.screenHeight * 0.5f + c.y * s};
}

Vec2 screenToCanvas(Vec2 p) {
    auto& app = Engine::get().app;
    float s = canvasScale();
    return {(p.x - app.screenWidth * 0.5f) / s, (p.y - app.screenHeight * 0.5f) / s};
}

namespace {
struct CamView {
    Vec2 pos;
    float scale = 1;
};
CamView camera() {
    CamView v;
    if (auto cam = Engine::get().mainCamera) {
        v.pos = cam->position().xy();
        if (auto c = cam->get<Camera>()) v.scale = c->zoom * c->unitsToCanvas;
    }
    // canvasToWorld() divides by the scale, so a zero zoom counts as 1.
    if (v.scale == 0) v.scale = 1;
    return v;
}
}  // namespace

Vec2 worldToCanvas(Vec2 w) {
    auto c = camera();
    return (w - c.pos) * c.scale;
}
Vec2 canvasToWorld(Vec2 p) {
    auto c = camera();
    return c.pos + p * (1.0f / c.scale);
}
Vec2 worldToScreen(Vec2 w) { return canvasToScreen(worldToCanvas(w)); }
Vec2 screenToWorld(Vec2 s) { return canvasToWorld(screenToCanvas(s)); }

// The search starts at the object itself, so a canvas belongs to itself, and the nearest canvas
// wins.
GameObject* canvasOf(const GameObject& obj) {
    for (auto o = const_cast<GameObject*>(&obj); o; o = o->parent())
        if (o->get<Canvas>()) return o;
    return nullptr;
}

bool visible(const GameObject& obj) {
    if (!obj.activeInHierarchy()) return false;
    if (auto c = canvasOf(obj)) return c->get<Canvas>()->enabled;
    return true;
}

// Under a canvas the position is already in canvas units, so the camera is left out.
Vec2 screenPositionOf(const GameObject& obj) {
    Vec2 p = obj.position().xy();
    return canvasOf(obj) ? canvasToScreen(p) : worldToScreen(p);
}

}  // namespace platform::view
