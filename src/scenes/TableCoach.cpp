/*
 * Builds the first game's coach out of scene objects and hands their addresses to one
 * FirstGameCoach component, which does the driving later. The press ring and the finger hang under
 * the coach's own object, so moving that object moves both; the caption goes on the popup's canvas
 * instead. The coach keeps addresses of what it is given, so those objects must outlive its use of
 * them.
 */
#include "scenes/TableCoach.h"

#include "art/Pictures.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "scenes/ArtPictures.h"
#include "scenes/Palette.h"
#include "scenes/UiKit.h"
#include "table/FirstGameCoach.h"
#include "table/TableController.h"

using platform::Color;
using platform::GameObject;
using platform::Vec3;

namespace scenes {

namespace {
// Above the balls, the cue and the ruler's looks.
constexpr int kFingerOrder = 17;
// The finger's length and width (world units) and its lean: the tip is the
// carrier's place, the hand below and to the right of it.
constexpr float kFingerLength = 92, kFingerWidth = 34, kLean = 30;

void sprite(GameObject& o, platform::PictureRef pic, float w, float h, int order, Color c = {255, 255, 255, 255}) {
    auto& s = o.add<platform::Sprite>();
    s.picture = std::move(pic);
    s.order = order;
    s.color = c;
    auto& r = o.add<platform::Rect>();
    r.width = w;
    r.height = h;
}
}  // namespace

// Only popupHolder is tested for null here; grip, popup and infoPanel are handed on as they come.
void buildTableCoach(platform::Scene& scene, TableController& logic, AimGuide& guide, TouchAiming& touch,
                     PowerRuler& rulerLook, AimClearance& clearance, GameObject* grip, GameObject* popupHolder,
                     GameObject* popup, GameObject* infoPanel) {
    auto& carrier = scene.create("firstGameCoach");
    auto& coach = carrier.add<FirstGameCoach>();
    coach.logic = &logic;
    coach.aimGuide = &guide;
    coach.touch = &touch;
    coach.rulerLook = &rulerLook;
    coach.clearance = &clearance;
    // The capture refers to the component itself, not to this function's local name, so it stays
    // valid after the return for as long as the component lives. The assignment replaces a handler
    // set earlier.
    logic.beforeAim = [&coach](bool strike) { coach.handBack(strike); };
    coach.grip = grip;
    coach.popup = popup;
    coach.infoPanel = infoPanel;

    auto& press = scene.create("coachPress", &carrier);
    // One order below the finger, 16 against 17, so the ring stays under it.
    sprite(press, picture("coach.press", [] { return art::ring(48, 7, 0xFFFFFFFF); }), 52, 52, kFingerOrder - 1,
           Color{255, 246, 200, 220});
    coach.press = &press;

    auto& finger = scene.create("coachFinger", &carrier);
    finger.setLocalAngle(kLean);
    // The capsule's top end on the carrier's place.
    float s = 0.5f, c = 0.8660254f;  // sin, cos of the lean
    // 46 - 17 + 4 = 33: the carrier's place falls inside the rounded end, 13 short of the very
    // tip.
    float half = kFingerLength / 2 - kFingerWidth / 2 + 4;
    // Undoes the lean: 33 along the tilted axis is about (-16.5, 28.6), so the centre sits at
    // (16.5, -28.6).
    finger.setLocalPosition(Vec3{half * s, -half * c, 0});
    auto& shade = scene.create("coachFingerShade", &finger);
    // Six units larger each way, so a rim of 3 shows around the skin.
    sprite(shade, picture("coach.fingerShade", [] { return art::roundedRect(40, 100, 20, 0x10201880); }),
           kFingerWidth + 6, kFingerLength + 6, kFingerOrder);
    auto& skin = scene.create("coachFingerSkin", &finger);
    sprite(skin, picture("coach.finger", [] { return art::roundedRect(34, 92, 17, 0xF4DCC6FF); }), kFingerWidth,
           kFingerLength, kFingerOrder);
    auto& nail = scene.create("coachFingerNail", &finger);
    nail.setLocalPosition(Vec3{0, kFingerLength / 2 - 16, 0});
    sprite(nail, picture("coach.nail", [] { return art::roundedRect(20, 24, 9, 0xF7B8AEFF); }), 18, 22,
           kFingerOrder);
    coach.finger = &finger;

    if (popupHolder) {
        UiKit k{scene};
        // Beside the popup's holder, on its canvas: the coach places it, the popups keep theirs.
        auto& holder = scene.create("coachCaptionHolder", popupHolder->parent());
        // Copied once, in the same parent's coordinates; later moves of the popup's holder do not
        // carry over.
        holder.setLocalPosition(popupHolder->localPosition());
        coach.captionHolder = &holder;
        auto& panel = k.box(&holder, "coachCaption", 0, 0, 560, 112);
        panel.add<platform::Image>().picture = rounded("hud.coachCaption", 560, 112, 40, kPanel);
        auto& text = k.label(&panel, "coachText", 0, 0, 520, 100, 30, kInk, true);
        text.get<platform::Text>()->wrap = true;
        coach.caption = &panel;
        coach.captionText = &text;
    }
}

}  // namespace scenes
