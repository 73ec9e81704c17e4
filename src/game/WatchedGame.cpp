/*
 * Downloads the replay of a listed game and plays it in the table scene while the player's own
 * record and data folder are set aside. fetch() starts the request, fetchState() is polled until
 * it is settled, and begin() swaps in a fresh GameRecord and a temporary folder before loading the
 * table. leave() only asks for the menu scene; finishLeaving() then puts the player's record and
 * folder back. All steps share one static State.
 */
#include "game/WatchedGame.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "game/BuildSettings.h"
#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/SceneIds.h"
#include "game/Version.h"
#include "game/WorldRating.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Worker.h"

namespace watchedGame {
namespace {

// The download (fetch, failure, request) and the watch (watching and the saved fields) run
// separately: begin() sets fetch back to None as it turns watching on. failure has a meaning only
// while fetch is Failed.
struct State {
    Fetch fetch = Fetch::None;
    textTables::watchText::Line failure = textTables::watchText::NoConnection;
    std::shared_ptr<platform::HttpRequest> request;
    replay::Replay replay;
    std::string playerName;
    std::string listDay;

    bool watching = false;
    bool leaving = false;
    // What the player had when the watch began.
    std::unique_ptr<GameRecord> saved;
    std::string savedDataDir;
    std::string scratchDir;
};

State& watch() {
    static State s;
    return s;
}

// Trailing slashes go because fetch() appends a path that starts with one. An empty result makes
// fetch() fail at once.
std::string host() {
    std::string h = game::BuildSettings::get().ratingHost;
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

// The shared score arrays get copies of their own: the watched game must not
// write into the player's.
GameRecord deepCopy(const GameRecord& b) {
    // A plain copy would still share both arrays through their pointers. Both pointers must be
    // set, as they are dereferenced here.
    GameRecord c = b;
    c.game.levelStat = std::make_shared<GameRecord::LevelScores>(*b.game.levelStat);
    c.snapshot.levelStatSave = std::make_shared<GameRecord::LevelScores>(*b.snapshot.levelStatSave);
    return c;
}

// A folder for the watched game's files, never the player's.
std::string makeScratchDir() {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec || tmp.empty()) ? std::string("/tmp") : tmp.string()) + "/sixpockets-watch-XXXXXX";
    // mkdtemp creates the folder and writes its final name over the X's in pattern. On failure the
    // result is empty, and begin() then refuses to start.
    const char* made = ::mkdtemp(pattern.data());
    return made ? made : "";
}

// Called by fetchState() once the request is done. Failed is set first, so only the branch that
// accepts the replay has to change it. Status 503 ends as NoConnection, 404 as Gone, 403 as
// CannotShow.
void finishFetch() {
    using namespace textTables;
    auto& s = watch();
    // Taken out of the state before anything else, so the next poll does not handle the same
    // answer twice.
    auto request = std::move(s.request);
    s.request.reset();
    s.fetch = Fetch::Failed;
    const long code = request->status;
    if (request->networkError || code >= 500 || code == 408 || code == 429) {
        // No answer, or one that says to come back later.
        s.failure = watchText::NoConnection;
    } else if (request->httpError) {
        s.failure = code == 404 ? watchText::Gone : watchText::CannotShow;
    } else if (auto read = replay::read(request->text()); !read.replay) {
        s.failure = watchText::CannotShow;
        platform::log::info("watch: the replay cannot be read: " + read.error);
        return;
    } else if (read.replay->version != game::kVersion || read.replay->continued) {
        // Another version's table would not play it as it went.
        s.failure = watchText::CannotShow;
        return;
    } else {
        s.fetch = Fetch::Loaded;
        s.replay = std::move(*read.replay);
        return;
    }
    // Reached only without an answer or with an HTTP error; the branches that looked at a replay
    // have returned.
    platform::log::info("watch: no replay (" + (request->networkError ? std::string("no answer") : "HTTP " + std::to_string(code)) + ")");
}

}  // namespace

void fetch(long long gameId, const std::string& playerName, const std::string& listDay) {
    auto& s = watch();
    // Drops an earlier request first, so its late answer cannot be taken for this game's.
    cancel();
    s.playerName = playerName;
    s.listDay = listDay;
    if (gameId <= 0 || host().empty()) {
        s.fetch = Fetch::Failed;
        s.failure = textTables::watchText::CannotShow;
        return;
    }
    s.fetch = Fetch::Loading;
    s.request = platform::network().getBytes(host() + "/rating/v1/games/" + std::to_string(gameId) + "/replay");
}

// Leaves a running watch alone. A replay already loaded can no longer be begun, since begin()
// insists on Loaded.
void cancel() {
    auto& s = watch();
    if (s.request) s.request->cancel();
    s.request.reset();
    s.fetch = Fetch::None;
}

// The answer is picked up here and nowhere else: the state stays Loading until someone polls.
Fetch fetchState() {
    auto& s = watch();
    if (s.request && s.request->done()) finishFetch();
    return s.fetch;
}

textTables::watchText::Line failure() { return watch().failure; }

bool begin() {
    auto& s = watch();
    if (s.fetch != Fetch::Loaded || s.watching) return false;
    // Made before anything of the player's is touched, so a failure here needs no undoing.
    const std::string scratch = makeScratchDir();
    if (scratch.empty()) {
        s.fetch = Fetch::Failed;
        s.failure = textTables::watchText::CannotShow;
        return false;
    }
    s.fetch = Fetch::None;
    s.watching = true;
    s.leaving = false;
    s.scratchDir = scratch;
    s.savedDataDir = platform::files::dataDir();

    auto& b = GameRecord::get();
    // Must come before reinit(), which acts on the live record; the settings copied below are read
    // from this copy.
    s.saved = std::make_unique<GameRecord>(deepCopy(b));
    worldRating::hold(true);
    platform::files::setDataDir(scratch);

    // A record as a fresh game's, with the player's language and sound.
    const GameRecord& mine = *s.saved;
    b.reinit();
    b.settings.isLang = mine.settings.isLang;
    b.setLanguage(mine.settings.isLang);
    b.settings.isSound = mine.settings.isSound;
    b.settings.isMusic = mine.settings.isMusic;
    b.settings.settingsRead = true;
    b.settings.contPlay = mine.settings.contPlay + 1;  // not the first game: no coach
    // The whole run block is copied first; the two flags after it would be overwritten the other
    // way round.
    b.run = mine.run;
    b.run.firstHelp = true;
    b.run.blockTopSend = true;  // nothing of it is ever sent
    b.house = mine.house;

    const auto& r = s.replay;
    b.settings.isDiff = r.difficulty;
    b.setDiff();
    b.settings.typeGame = r.bonusType;
    b.setTypeGame(r.bonusType);
    // levelTypes counts from 0 and gameType from 1, so levelTypes[0] goes to gameType[1]. A
    // shorter list leaves the remaining levels as they are.
    for (int i = 1; i <= replay::kLevels && i <= static_cast<int>(r.levelTypes.size()); ++i)
        b.levels.gameType[static_cast<size_t>(i)] = r.levelTypes[static_cast<size_t>(i - 1)];
    // The recorder is reset before it gets the replay's seed and token, and the scene is loaded
    // last, when record, folder and recorder are all ready.
    replayRecorder::reset();
    replayRecorder::useSeed(r.seed);
    replayRecorder::useToken(r.token, r.daily);
    platform::log::info("watch: a game of the world top");
    platform::Engine::get().loadScene(game::scene::kTable);
    return true;
}

bool watching() { return watch().watching; }
const replay::Replay& replay() { return watch().replay; }
const std::string& playerName() { return watch().playerName; }
const std::string& listDay() { return watch().listDay; }

// The record is not swapped back yet, so the table scene keeps the watched game's until
// finishLeaving() runs. Does nothing when no game is being watched.
void leave() {
    auto& s = watch();
    if (!s.watching) return;
    s.leaving = true;
    platform::Engine::get().timeScale = 1;
    platform::Engine::get().loadScene(game::scene::kMenu);
}

// Returns true once for each watch and false otherwise, so calling it without a watch changes
// nothing.
bool finishLeaving() {
    auto& s = watch();
    if (!s.watching) return false;
    s.watching = false;
    s.leaving = false;
    replayRecorder::reset();
    if (s.saved) GameRecord::get() = std::move(*s.saved);
    s.saved.reset();
    platform::files::setDataDir(s.savedDataDir);
    // After the watched game's last writes, which the worker lands in order.
    std::string scratch = std::move(s.scratchDir);
    // The lambda holds its own copy of the path, as the state may change before the worker gets to
    // it.
    platform::worker::post([scratch] {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    });
    // Released only after the player's record and data folder are back in place.
    worldRating::hold(false);
    platform::Engine::get().timeScale = 1;
    return true;
}

// Clears the state and deletes the folder on the calling thread. The saved record is dropped, not
// restored, and the data folder setting is left alone, so finishLeaving() is the way to hand the
// player's game back.
void reset() {
    cancel();
    auto& s = watch();
    if (!s.scratchDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(s.scratchDir, ec);
    }
    if (s.watching) worldRating::hold(false);
    s = State{};
}

}  // namespace watchedGame
