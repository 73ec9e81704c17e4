/*
 * Plays one game by autoplay in a headless harness and returns its replay, statistics, score and
 * shot count. Seed, token and game settings are in place before the table scene loads; then frames
 * run until the recorder holds a finished replay.
 */
#include "support/RecordedGames.h"

#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "game/BuildSettings.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace support {

RecordedGame recordGame(int difficulty, int bonusType, std::uint64_t seed, std::function<float()> frames,
                        const std::optional<DealtSeed>& dealt) {
    Harness h;
    if (dealt) {
        replayRecorder::useSeed(dealt->seed);
        replayRecorder::useToken(dealt->token, dealt->daily);
    }
    game::BuildSettings::get().serverHost.clear();
    platform::random::seed(seed);
    scenes::registerScenes();
    app::installAutoplay();
    auto& b = GameRecord::get();
    b.settings.isDiff = difficulty;
    b.setDiff();
    b.setTypeGame(bonusType);
    h.setFrameTimes(std::move(frames));
    h.engine().loadSceneNow(game::scene::kTable);
    RecordedGame r;
    // The limit is counted in frames of kFrame: 14,400 s is about 864,000 steps, whatever lengths
    // the frames function gives.
    bool ended = h.runUntil([] { return !replayRecorder::finished().empty(); }, 4 * 3600);
    EXPECT_TRUE(ended) << "no game ended; shots " << app::autoplayStats().shots;
    r.json = replayRecorder::finished();
    r.stat = *GameRecord::get().game.levelStat;
    r.total = GameRecord::get().game.myScore;
    r.shots = app::autoplayStats().shots;
    return r;
}

}  // namespace support
