#pragma once
// The three scenes as data: which objects exist, where they stand, what they
// look like, their colliders, buttons and what each button calls.
// Their indices are game/SceneIds.h.
namespace platform {
class Scene;
}

namespace scenes {

void buildStartupScene(platform::Scene& scene);
void buildMenuScene(platform::Scene& scene);
void buildTableScene(platform::Scene& scene);

// Registers the three builders with the engine.
void registerScenes();

// The help window's pictures (pages 1 to 4), drawn on the first call. The
// start-up draws them a frame apart, so the menu's first frame need not.
constexpr int kHelpPictures = 4;

}  // namespace scenes
