#pragma once
// Platform parts that the front end draws and the UI event system reads.
// Objects under an object with a Canvas are screen-space UI: their positions
// are canvas units (720 x 1280 reference, origin at the centre, y up).
// Other objects are world objects seen through the main Camera.
#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/Picture.h"

namespace platform {

class GameObject;

struct Canvas {
    bool enabled = true;
    int sortOrder = 0;
};

// The size of a UI element or a world sprite. The pivot is the point of the
// rectangle that sits on the object's position: (0.5, 0.5) the centre,
// (0.5, 0) the bottom middle (a bar that grows upwards).
struct Rect {
    float width = 100, height = 100;
    float pivotX = 0.5f, pivotY = 0.5f;
};

enum class Align { Left, Center, Right };

struct Text {
    std::string text;
    Color color{255, 255, 255, 255};
    float size = 36;  // canvas units (UI) or world units (world text)
    Align align = Align::Center;
    bool bold = false;
    bool wrap = false;  // wrap at the object's Rect width
    // One line wider than the object's Rect is drawn at a smaller size that
    // fits it (a player's name of wide letters), never over what stands beside.
    bool fit = false;
};

struct Image {
    PictureRef picture;  // null: a plain rectangle in `color`
    Color color{255, 255, 255, 255};
    bool preserveAspect = false;
};

struct Button {
    bool interactable = true;
    std::function<void()> onClick;
};

// A group's opacity, 0 to 1: multiplies the alpha of every picture, image
// and text of the object and of all its children, so a panel fades as one
// without touching the colours its own rules set.
struct Opacity {
    float value = 1;
};
// The product of the Opacity values of an object and its parents.
float opacityOf(const GameObject& o);

// A world-space picture; drawn by `order`, then by scene order. One that is
// overCanvas is drawn after the canvases of sort order 0 and below and
// before the higher ones: an effect that plays on a head-up bar.
struct Sprite {
    PictureRef picture;
    Color color{255, 255, 255, 255};
    int order = 0;
    bool overCanvas = false;
};

// Orthographic camera of the world. One world unit is `unitsToCanvas`
// canvas units at zoom 1; the zoom factor scales that.
struct Camera {
    float zoom = 1;
    float unitsToCanvas = 1;
};

// Small steps the scenes' parts take on objects they may not have been given:
// each does nothing for a null object or one without the widget.
void show(GameObject* o, bool on);
void setText(GameObject* o, const std::string& text);
void setInteractable(GameObject* o, bool on);

}  // namespace platform
