#pragma once
// The watch bar of a game of the world top played back on the table (see
// table/ReplayWatch.h): built over the ruler's band, only while a game is
// watched. The layout places it in the band at every size.
namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace scenes {

// Answers the bar (for the layout); the pause button goes away.
platform::GameObject* buildTableWatch(platform::Scene& scene, platform::GameObject* pauseButton);

}  // namespace scenes
