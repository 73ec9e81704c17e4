#pragma once
// The screen-building steps the menu scene and the table's screens share:
// sized boxes, labels, icons, rounded pictures and the sound switches. Each
// scene's own builder adds its panels and buttons on top.
#include <cstdint>
#include <string>

#include "platform/Math.h"
#include "platform/Picture.h"
#include "platform/Widgets.h"
#include "scenes/ArtPictures.h"
#include "scenes/Palette.h"

namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace scenes {

// 0xRRGGBBAA, the pixel form of the procedural art.
std::uint32_t packed(platform::Color c);

// Rounded pictures are drawn at half size and stretched: the corners stay round.
platform::PictureRef rounded(const std::string& name, float w, float h, float radius, platform::Color c);
Drawing roundedDrawing(const std::string& name, float w, float h, float radius, platform::Color c);

// The on or off look of a music (note) or sound (speaker) switch, named under `prefix`.
platform::PictureRef soundSwitchPicture(const std::string& prefix, bool music, bool on);

struct UiKit {
    platform::Scene& scene;

    platform::GameObject& box(platform::GameObject* parent, const std::string& name, float x, float y, float w,
                              float h);
    platform::GameObject& label(platform::GameObject* parent, const std::string& name, float x, float y, float w,
                                float h, float size, platform::Color color = kInk, bool bold = false,
                                platform::Align align = platform::Align::Center);
    platform::GameObject& icon(platform::GameObject* parent, const std::string& name, float x, float y, float size,
                               platform::PictureRef pic);
    // Makes o a music or sound switch: one look for on and one for off, as
    // children. Their pictures are named under `prefix`.
    void soundSwitch(platform::GameObject& o, const std::string& nameBut, bool music, const std::string& prefix);
};

}  // namespace scenes
