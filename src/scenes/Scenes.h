#pragma once
// The three scenes as data: which objects exist, where they stand, what they
// look like, their colliders, buttons and what each button calls.
// Their indices are game/SceneIds.h.
#include <functional>
#include <vector>

namespace platform {
class Scene;
}

namespace scenes {

void buildStartupScene(platform::Scene& scene);
void buildMenuScene(platform::Scene& scene);
void buildTableScene(platform::Scene& scene);

// Registers the three builders with the engine.
void registerScenes();

// The help window's pictures (pages 1 to 4), drawn when first shown.
constexpr int kHelpPictures = 4;

// Each makes one of the pictures the menu's first frame shows (once; a
// second call finds it made). The start-up screen calls them a frame apart,
// so the menu's build need not make them all in one frame.
std::vector<std::function<void()>> menuPictureMakers();

}  // namespace scenes
