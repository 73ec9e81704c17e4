#pragma once
// The three scenes as data: which objects exist, where they stand, what they
// look like, their colliders, buttons and what each button calls.
//   0 start-up scene, 1 menu scene, 2 table scene.
namespace platform {
class Scene;
}

namespace scenes {

constexpr int kStartup = 0;
constexpr int kMenu = 1;
constexpr int kTable = 2;

void buildStartupScene(platform::Scene& scene);
void buildMenuScene(platform::Scene& scene);
void buildTableScene(platform::Scene& scene);

// Registers the three builders with the engine.
void registerScenes();

}  // namespace scenes
