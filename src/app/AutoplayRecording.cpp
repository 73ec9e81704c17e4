/*
 * Resets the engine, sets up a seeded game with the built-in player, and runs frames in a tight
 * loop until the recorder has a finished replay.
 */
#include "app/AutoplayRecording.h"

#include "app/Autoplay.h"
#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/UiEvents.h"
#include "scenes/Scenes.h"

namespace app {

AutoplayGame recordAutoplayGame(int difficulty, int bonusType, std::uint64_t seed,
                                const std::function<float()>& frames) {
    auto& e = platform::Engine::get();
    e.reset();
    e.useSimulatedWallClock(true);
    platform::ui::install();
    // The record is cleared first, so the difficulty, bonus type and muted sound set below hold
    // when the table scene loads.
    GameRecord::get().reinit();
    replayRecorder::reset();
    platform::random::seed(seed);
    scenes::registerScenes();
    installAutoplay();
    auto& b = GameRecord::get();
    b.settings.isDiff = difficulty;
    b.setDiff();
    b.setTypeGame(bonusType);
    b.settings.isSound = false;
    b.settings.isMusic = false;
    e.loadSceneNow(game::scene::kTable);
    double played = 0;
    // The limit counts game time, so frames must return positive steps or it is never reached.
    while (replayRecorder::finished().empty() && played < 4 * 3600) {
        float dt = frames ? frames() : 1.0f / 60.0f;
        e.frame(dt);
        played += dt;
    }
    AutoplayGame g{replayRecorder::finished(), b.game.myScore};
    e.reset();
    return g;
}

}  // namespace app
