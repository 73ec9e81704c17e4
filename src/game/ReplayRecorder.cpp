/*
 * Keeps the replay of one game in a single shared state. beginGame takes the pending seed and
 * token, reseeds the random source and opens an empty replay; strike and videoBall append to it
 * through add, and finishGame closes it and turns it into text. useSeed and useToken must come
 * before the beginGame they are meant for, which uses them up.
 */
#include "game/ReplayRecorder.h"

#include "game/GameRecord.h"
#include "game/SeededLevelTypes.h"
#include "game/Version.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace replayRecorder {
namespace {

struct State {
    bool recording = false;
    bool tooLong = false;
    replay::Replay current;
    std::string finished;
    // Optional, so that a given seed of 0 still differs from no seed.
    std::optional<std::uint64_t> nextSeed;
    std::string nextToken;
    bool nextDaily = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void beginGame(GameRecord& b) {
    auto& s = state();
    std::uint64_t seed = s.nextSeed ? *s.nextSeed : platform::random::draw64();
    s.nextSeed.reset();
    std::string token = std::move(s.nextToken);
    bool daily = s.nextDaily;
    // A moved-from string may still hold text, so it is cleared by hand.
    s.nextToken.clear();
    s.nextDaily = false;
    // Comes after the possible draw64, so the game's draws start from the seed alone.
    platform::random::seed(seed);
    // A Random game's levels are the seed's too, so a dealt seed is one table.
    if (b.settings.typeGame == levelTables::typeRandom) b.levels.gameType = seededLevelTypes::of(seed);
    s.recording = true;
    s.tooLong = false;
    s.finished.clear();
    s.current = replay::Replay{};
    auto& r = s.current;
    r.version = game::kVersion;
    r.seed = seed;
    r.token = std::move(token);
    r.daily = daily;
    r.difficulty = b.settings.isDiff;
    r.bonusType = b.settings.typeGame;
    // Level 1 lands at index 0 of levelTypes.
    for (int i = 1; i <= replay::kLevels; ++i) r.levelTypes.push_back(b.levels.gameType[static_cast<size_t>(i)]);
    r.aimHelpPause = b.levels.setHelpPause;
    r.centreHelp = b.levels.onCenter;
    r.magnet = true;
}

void dropGame() {
    auto& s = state();
    s.recording = false;
    // The game that ends next is this one, which has no replay.
    s.finished.clear();
    s.current = replay::Replay{};
}

namespace {
void add(replay::Move m) {
    auto& s = state();
    if (!s.recording) return;
    // A game of exactly kMaxMoves moves is still kept; the next move marks it too long.
    if (s.current.moves.size() >= replay::kMaxMoves) {
        if (!s.tooLong) platform::log::info("replay: too many moves, this game is not recorded");
        s.tooLong = true;
        return;
    }
    s.current.moves.push_back(m);
}
}  // namespace

void strike(float cueAngle, float power) { add(replay::Strike::of(cueAngle, power)); }
void videoBall() { add(replay::VideoBall{}); }

void finishGame(long long score) {
    auto& s = state();
    if (!s.recording) return;
    // A second call returns early and cannot change the score.
    s.recording = false;
    s.current.score = score;
    s.finished = s.tooLong ? std::string() : replay::write(s.current);
    if (s.finished.size() > replay::kMaxBytes) s.finished.clear();
}

bool recording() { return state().recording; }
const std::string& finished() { return state().finished; }
const replay::Replay& current() { return state().current; }
// Gives a copy whose score is not yet set.
std::optional<replay::Replay> soFar() {
    auto& s = state();
    if (!s.recording || s.tooLong) return std::nullopt;
    return s.current;
}
void useSeed(std::uint64_t seed) { state().nextSeed = seed; }
void useToken(const std::string& token, bool daily) {
    state().nextToken = token;
    state().nextDaily = daily;
}
void reset() { state() = State{}; }

}  // namespace replayRecorder
