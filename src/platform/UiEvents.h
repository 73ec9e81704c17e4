#pragma once
// The UI event system: a touch that goes down and up on the same Button
// clicks it; a touch that travels on an element with drag hooks sends
// onBeginDrag / onDrag / onEndDrag (screen pixels; onBeginDrag gets the point
// where the finger went down, the others the pointer's). The topmost element
// wins: canvases by sortOrder, then later scene order above earlier.
namespace platform {

class Scene;
class GameObject;

namespace ui {
void dispatch(Scene& scene);
// The UI element (an object with a Rect under an enabled canvas) that takes
// a touch at this screen point, or null.
GameObject* hitTest(Scene& scene, float screenX, float screenY);
void install();  // hooks dispatch into the engine's frame
}  // namespace ui
}  // namespace platform
