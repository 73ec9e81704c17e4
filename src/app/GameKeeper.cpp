#include "app/GameKeeper.h"

#include <chrono>
#include <memory>
#include <string>

#include "app/TablePlayer.h"
#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "table/TableController.h"

namespace app::gameKeeper {
namespace {

using platform::Engine;
using Clock = std::chrono::steady_clock;

// A shot, the screens between levels and the next level's start take far
// less: a table that never comes to rest is not waited for past this.
constexpr double kPlayOutSeconds = 120;
// Of each display frame the run ahead takes this much, so the page and the
// window stay responsive while a long game is played again.
constexpr double kBudgetSeconds = 0.008;
// A whole game's replay is played in far less game time than this.
constexpr double kRunAheadGameSeconds = 4 * 3600;
// The table's own level start: "setLoad" after 2 s, the cover lifted 1 s later.
constexpr float kLevelStartSeconds = 3.0f;

struct Mute {
    Mute() { Engine::get().audio.oneShotsMuted = true; }
    ~Mute() { Engine::get().audio.oneShotsMuted = false; }
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;
};

struct RunAhead {
    TablePlayer player;
    Clock::time_point began = Clock::now();
    long long frames = 0;
    std::unique_ptr<Mute> mute = std::make_unique<Mute>();
};

// The replay did not lead back to the saved game: it comes back from its
// snapshot, as a continued game that is not ranked.
void fallBackToSnapshot(const char* why) {
    auto& b = GameRecord::get();
    platform::log::info(std::string("the continued game could not be played again (") + why +
                        "): it goes on from its saved places, unranked");
    b.game.onContinue = true;
    b.run.skipSavedReplay = true;
    b.run.blockTopSend = true;
    replayRecorder::dropGame();
    Engine::get().loadScene(game::scene::kTable);
}

// One display frame's share of the run ahead; false once it is over.
bool runSome(RunAhead& r) {
    auto& e = Engine::get();
    const auto start = Clock::now();
    for (;;) {
        TableController* t = TablePlayer::table();
        if (!t) {
            platform::log::info("the continued game left the table while it was played again");
            return false;
        }
        if (r.player.waiting()) {
            r.mute.reset();
            if (!t->matchesSnapshot()) {
                fallBackToSnapshot("it ends elsewhere than its snapshot");
                return false;
            }
            auto& b = GameRecord::get();
            b.run.blockTopSend = false;
            // From here the continued game starts as one from its snapshot
            // does: the cover lifts at the level start's usual time and the
            // game is greeted with its score.
            b.game.onContinue = true;
            b.holds.onPause = true;
            t->loading = true;
            platform::show(t->myLoading, true);
            platform::invoke(*t, "closeLoading", kLevelStartSeconds);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - r.began).count();
            platform::log::info("continued game played again to where it was left: " +
                                std::to_string(r.player.strikes()) + " strikes in " + std::to_string(r.frames) +
                                " frames, " + std::to_string(static_cast<long long>(ms)) + " ms");
            return false;
        }
        if (!replayRecorder::recording() || e.sceneChangePending() ||
            r.frames * static_cast<double>(TablePlayer::kFrame) > kRunAheadGameSeconds) {
            r.mute.reset();
            fallBackToSnapshot("the game ended or left the table on the way");
            return false;
        }
        r.player.step();
        ++r.frames;
        // The loading cover stays up until the game stands where it was left.
        if (auto now = TablePlayer::table()) platform::show(now->myLoading, true);
        if (std::chrono::duration<double>(Clock::now() - start).count() >= kBudgetSeconds) return true;
    }
}

void startRunAhead(TableController& t) {
    auto state = std::make_shared<RunAhead>();
    state->player = TablePlayer(std::move(t.playAgain), true);
    t.playAgain.clear();
    platform::log::info("continued game: playing its replay again to where it was left");
    Engine::get().runAhead = [state] { return runSome(*state); };
}

// A running shot, and what follows it up to the next strike, played out now.
void playOut() {
    auto& b = GameRecord::get();
    Mute mute;
    TablePlayer player({}, true);
    const long long maxFrames = static_cast<long long>(kPlayOutSeconds / TablePlayer::kFrame);
    for (long long frame = 0; frame < maxFrames; ++frame) {
        TableController* t = TablePlayer::table();
        if (!t || Engine::get().sceneChangePending()) return;
        if (t->isEnd || b.game.onWin || b.game.numBlackBall <= 0) return;
        if (TablePlayer::readyToStrike(*t)) return;
        player.step();
    }
}

}  // namespace

void install() {
    // Once a process: the hook outlives engine resets and scenes.
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto& e = Engine::get();
    auto previous = e.onSceneLoaded;
    e.onSceneLoaded = [previous](int index) {
        if (previous) previous(index);
        if (index != game::scene::kTable) return;
        if (auto t = TablePlayer::table(); t && !t->playAgain.empty()) startRunAhead(*t);
    };
}

void keepOnLeave() {
    auto& e = Engine::get();
    // Left while a continued game was still played again: that first.
    for (int i = 0; e.runAhead && i < 100000; ++i)
        if (!e.runAhead()) e.runAhead = nullptr;
    TableController* t = TablePlayer::table();
    if (!t || e.sceneIndex() != game::scene::kTable || e.sceneChangePending()) return;
    // The pause window opens only at rest; otherwise the game is brought to rest first.
    if (e.timeScale != 0) playOut();
    t = TablePlayer::table();
    if (!t || e.sceneChangePending()) return;
    if (t->keepForLater()) platform::log::info("the game is kept for the next start");
}

}  // namespace app::gameKeeper
