#include "scenes/Scenes.h"

#include "platform/Engine.h"

namespace scenes {

void registerScenes() {
    auto& e = platform::Engine::get();
    e.registerScene(kStartup, buildStartupScene);
    e.registerScene(kMenu, buildMenuScene);
    e.registerScene(kTable, buildTableScene);
}

}  // namespace scenes
