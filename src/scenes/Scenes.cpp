/*
 * Ties the start-up, menu and table indices to their build functions, so the engine can build a
 * scene by index.
 */
#include "game/SceneIds.h"
#include "scenes/Scenes.h"

#include "platform/Engine.h"

namespace scenes {

void registerScenes() {
    auto& e = platform::Engine::get();
    e.registerScene(game::scene::kStartup, buildStartupScene);
    e.registerScene(game::scene::kMenu, buildMenuScene);
    e.registerScene(game::scene::kTable, buildTableScene);
}

}  // namespace scenes
