#include "game/SceneIds.h"
#include "app/Boot.h"

#include "app/Autoplay.h"
#include "app/GameKeeper.h"
#include "platform/Engine.h"
#include "platform/Network.h"
#include "game/BuildSettings.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "game/SettingsFile.h"
#include "game/WorldRating.h"

namespace app {
namespace {
bool autoplay = false;
}

void setAutoplay(bool on) { autoplay = on; }

void boot() {
    auto& engine = platform::Engine::get();
    // The record is made before the first scene reads it.
    GameRecord::get();
    // Nobody wants the phone to dim in the middle of a shot.
    engine.app.keepScreenAwake = true;
    // Closing the window, a SIGTERM or a page put away keeps the game at the
    // table (played to rest), then the settings (the saved game's bonus type
    // among them) as the menu's Exit does.
    engine.app.onLeave = [] {
        gameKeeper::keepOnLeave();
        settingsFile::saveOnLeave();
    };
    gameKeeper::install();

    platform::installNetwork(game::BuildSettings::get().httpSettings());
    // After the network: games that wait from an earlier run go now.
    worldRating::start();

    scenes::registerScenes();
    if (autoplay) installAutoplay();
    engine.loadSceneNow(game::scene::kStartup);
}

}  // namespace app
