/*
 * Builds interface objects in layers: box creates, places and sizes an object in the scene, and
 * label, icon and soundSwitch add their components on top of it. Pictures travel separately, as
 * references made from a name and a drawing function, and icon attaches them to an object.
 */
#include "scenes/UiKit.h"

#include "art/Pictures.h"
#include "audio/SoundSwitch.h"
#include "platform/Scene.h"
#include "scenes/ArtPictures.h"

namespace scenes {

using namespace platform;

// Red lands in the top byte and alpha in the lowest: r 255, g 128, b 0, a 64 gives 0xFF800040.
std::uint32_t packed(Color c) {
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | std::uint32_t{c.a};
}

Drawing roundedDrawing(const std::string& name, float w, float h, float radius, Color c) {
    // Halves are cut to whole numbers, so a width of 101 draws as 50. The lambda copies these
    // values because it runs after this function has returned.
    int iw = static_cast<int>(w / 2), ih = static_cast<int>(h / 2), ir = static_cast<int>(radius / 2);
    return {name, [=] { return art::roundedRect(iw, ih, ir, packed(c)); }};
}

PictureRef rounded(const std::string& name, float w, float h, float radius, Color c) {
    // The same halving as in roundedDrawing: the size announced here has to match what the drawing
    // later produces, so change both together.
    int iw = static_cast<int>(w / 2), ih = static_cast<int>(h / 2);
    // Most panels belong to windows a visit may never open (the pause, the
    // end screens, the offers): drawn when first shown, they hold no bytes
    // before, and a scene builds sooner.
    auto d = roundedDrawing(name, w, h, radius, c);
    return pictureWhenShown(d.name, art::pictureSide(iw), art::pictureSide(ih), d.draw);
}

PictureRef soundSwitchPicture(const std::string& prefix, bool music, bool on) {
    // The name carries both choices, so the four looks under one prefix never share a name.
    std::string id = prefix + (music ? "note." : "speaker.") + (on ? "on" : "off");
    return picture(id, [=] { return music ? art::noteIcon(128, on) : art::speakerIcon(128, on); });
}

GameObject& UiKit::box(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
    auto& o = scene.create(name, parent);
    o.setLocalPosition(Vec2{x, y});
    o.add<Rect>() = {w, h};
    return o;
}

GameObject& UiKit::label(GameObject* parent, const std::string& name, float x, float y, float w, float h, float size,
                         Color color, bool bold, Align align) {
    auto& o = box(parent, name, x, y, w, h);
    auto& t = o.add<Text>();
    t.size = size;
    t.color = color;
    t.bold = bold;
    t.align = align;
    return o;
}

GameObject& UiKit::icon(GameObject* parent, const std::string& name, float x, float y, float size, PictureRef pic) {
    auto& o = box(parent, name, x, y, size, size);
    auto& img = o.add<Image>();
    img.picture = std::move(pic);
    img.preserveAspect = true;
    return o;
}

void UiKit::soundSwitch(GameObject& o, const std::string& nameBut, bool music, const std::string& prefix) {
    auto& but = o.add<SoundSwitch>();
    but.nameBut = nameBut;
    but.soundOn = &icon(&o, "soundOn", 0, 0, 72, soundSwitchPicture(prefix, music, true));
    but.soundOff = &icon(&o, "soundOff", 0, 0, 72, soundSwitchPicture(prefix, music, false));
    // Both looks sit at the same place, so one must be hidden; the switch starts out showing on.
    but.soundOff->setActive(false);
    // The handler keeps a reference to o, which also carries the button, and reaches the switch by
    // message.
    o.add<Button>().onClick = [&o] { o.send("setSound"); };
}

}  // namespace scenes
