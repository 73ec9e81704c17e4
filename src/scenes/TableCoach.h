#pragma once
// The first game's coach as scene objects: the finger that shows the
// gestures (world, above the balls and the ruler) and its caption (on the
// message popup's canvas, on a holder of its own the coach places clear of
// the aim).
namespace platform {
class Scene;
class GameObject;
}  // namespace platform
struct TableController;
struct AimGuide;
struct TouchAiming;
struct PowerRuler;
struct AimClearance;

namespace scenes {
void buildTableCoach(platform::Scene& scene, TableController& logic, AimGuide& guide, TouchAiming& touch,
                     PowerRuler& rulerLook, AimClearance& clearance, platform::GameObject* grip,
                     platform::GameObject* popupHolder, platform::GameObject* popup,
                     platform::GameObject* infoPanel);
}  // namespace scenes
