#pragma once
// The first game's coach as scene objects: the finger that shows the
// gestures (world, above the balls and the ruler) and its caption (on the
// message popup's canvas, where the table is free).
namespace platform {
class Scene;
class GameObject;
}  // namespace platform
struct TableController;
struct AimGuide;

namespace scenes {
void buildTableCoach(platform::Scene& scene, TableController& logic, AimGuide& guide, platform::GameObject* grip,
                     platform::GameObject* popupHolder, platform::GameObject* popup,
                     platform::GameObject* infoPanel);
}  // namespace scenes
