#include "app/ReplayPlayer.h"

#include <chrono>

#include "app/TablePlayer.h"
#include "game/GameRecord.h"
#include "game/LevelTables.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "game/SeededLevelTypes.h"
#include "game/Version.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UiEvents.h"
#include "scenes/Scenes.h"

namespace app {
namespace {

using platform::Engine;

// Game time a replay may take: a real game takes under 5 s a move on the
// whole (its longest wait for the table to come to rest, a level's end
// included, about 17 s), so these leave room for the slowest real play
// while a replay that cannot end is refused after minutes of game time, not hours.
constexpr double kSecondsPerMove = 20;
constexpr double kSecondsPerLevelEnd = 30;
constexpr double kSecondsToStart = 30;

// What the difficulty and bonus type give; a replay that claims other help
// or other level types was not recorded by this game.
std::string settingsError(const replay::Replay& r) {
    GameRecord b;
    b.settings.isDiff = r.difficulty;
    b.setDiff();
    if (r.aimHelpPause != b.levels.setHelpPause || r.centreHelp != b.levels.onCenter || !r.magnet)
        return "aim help or magnet differ from the difficulty's";
    if (r.levelTypes.size() != static_cast<size_t>(replay::kLevels)) return "level types missing";
    if (r.bonusType != levelTables::typeRandom) {
        b.setTypeGame(r.bonusType);
        for (int i = 1; i <= replay::kLevels; ++i)
            if (b.levels.gameType[static_cast<size_t>(i)] != r.levelTypes[static_cast<size_t>(i - 1)])
                return "level types differ from the bonus type's";
    } else {
        // Random: the seed's own, so a kept seed cannot come with kinder levels.
        const auto seeded = seededLevelTypes::of(r.seed);
        for (int i = 1; i <= replay::kLevels; ++i)
            if (seeded[static_cast<size_t>(i)] != r.levelTypes[static_cast<size_t>(i - 1)])
                return "level types are not the seed's";
    }
    return {};
}

ReplayOutcome fail(ReplayOutcome out, std::string why) {
    out.played = false;
    out.error = std::move(why);
    Engine::get().reset();
    GameRecord::get().reinit();
    replayRecorder::reset();
    return out;
}

}  // namespace

ReplayOutcome playReplay(const replay::Replay& r, const ReplayLimits& limits) {
    ReplayOutcome out;
    if (r.continued) return fail(out, "a continued game is not rated");
    if (r.version != game::kVersion) return fail(out, "recorded by version " + r.version + ", not " + game::kVersion);
    if (auto e = settingsError(r); !e.empty()) return fail(out, e);

    auto started = std::chrono::steady_clock::now();
    auto& e = Engine::get();
    e.reset();
    e.useSimulatedWallClock(true);
    platform::ui::install();
    auto& b = GameRecord::get();
    b.reinit();
    b.settings.isDiff = r.difficulty;
    b.setDiff();
    b.setTypeGame(r.bonusType);
    for (int i = 1; i <= replay::kLevels; ++i)
        b.levels.gameType[static_cast<size_t>(i)] = r.levelTypes[static_cast<size_t>(i - 1)];
    b.settings.isSound = false;
    b.settings.isMusic = false;
    b.run.firstHelp = true;
    replayRecorder::reset();
    replayRecorder::useSeed(r.seed);
    replayRecorder::useToken(r.token, r.daily);
    scenes::registerScenes();
    e.loadSceneNow(game::scene::kTable);
    if (!replayRecorder::recording()) return fail(out, "the table did not start a game");

    TablePlayer player(r.moves);
    const double maxGameSeconds = limits.maxGameSeconds > 0 ? limits.maxGameSeconds
                                                            : kSecondsToStart + kSecondsPerMove * double(r.moves.size()) +
                                                                  kSecondsPerLevelEnd * replay::kLevels;
    const long long maxFrames = static_cast<long long>(maxGameSeconds / TablePlayer::kFrame);
    for (long long frame = 0;; ++frame) {
        if (!replayRecorder::recording()) break;  // the game has ended
        if (frame >= maxFrames) return fail(out, "the game does not end in time");
        if (limits.maxWallSeconds > 0 && (frame & 255) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > limits.maxWallSeconds)
            return fail(out, "playing took too long");
        if (e.sceneIndex() != game::scene::kTable) return fail(out, "the table closed before the game ended");
        player.step();
        out.strikes = player.strikes();
        if (player.waiting()) return fail(out, "the replay ends before the game does");
        if (player.spareBallsUnoffered()) return fail(out, "spare balls taken where none were offered");
    }
    if (player.movesLeft()) return fail(out, "moves left after the end of the game");

    out.played = true;
    for (int i = 1; i <= replay::kLevels; ++i)
        out.levelScores[static_cast<size_t>(i)] = (*b.game.levelStat)[static_cast<size_t>(i)];
    out.winBonus = (*b.game.levelStat)[10];
    out.total = b.game.myScore;
    out.gameSeconds = e.time();
    out.recorded = replayRecorder::finished();
    e.reset();
    b.reinit();
    replayRecorder::reset();
    return out;
}

}  // namespace app
