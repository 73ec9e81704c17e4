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

// Steps that make the pictures the menu's first frame shows, each true once
// its picture is made (a large one takes a few calls, a band of it each;
// a made one passes at once). The start-up screen calls them a few
// milliseconds a frame, so the menu's build need not make them all at once.
std::vector<std::function<bool()>> menuPictureMakers();

}  // namespace scenes
