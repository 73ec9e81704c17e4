#pragma once
// Coordinate conversions between the three spaces:
//   screen  - window pixels, origin bottom left, y up (touches)
//   canvas  - UI units of the 720 x 1280 reference canvas, origin at the
//             centre, y up, letterboxed into the window
//   world   - world units seen through the main camera (its position, zoom)
#include "platform/Math.h"

namespace platform {

class GameObject;
struct Canvas;

namespace view {

constexpr float kCanvasWidth = 720;
constexpr float kCanvasHeight = 1280;

float canvasScale();  // window pixels per canvas unit
// Half the width and height of the canvas the window shows, in canvas units.
// An upright window shows all of itself: a taller phone gets more canvas
// above and below, a squarer one more at the sides. A window lying on its
// side shows the reference box alone, letterboxed and whole.
Vec2 canvasHalfExtent();
// The same two rules for a window of the given pixel size.
float canvasScaleFor(float width, float height);
Vec2 canvasHalfExtentFor(float width, float height);
Vec2 canvasToScreen(Vec2 c);
Vec2 screenToCanvas(Vec2 s);
Vec2 worldToCanvas(Vec2 w);
Vec2 canvasToWorld(Vec2 c);
Vec2 worldToScreen(Vec2 w);
Vec2 screenToWorld(Vec2 s);

// The object carrying the Canvas this object belongs to, or null (world object).
GameObject* canvasOf(const GameObject& obj);
// Whether the object is drawn: active and, for UI, under an enabled canvas.
bool visible(const GameObject& obj);
// Where the object's centre is on screen.
Vec2 screenPositionOf(const GameObject& obj);

}  // namespace view
}  // namespace platform
