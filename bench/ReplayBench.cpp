// What one replay costs the rating server: autoplay games on every
// difficulty are recorded once, then each is played again headless; the
// counters give the median and the worst game in milliseconds.
//   build/sixpockets_bench --benchmark_filter=Replay
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AutoplayRecording.h"
#include "app/ReplayPlayer.h"
#include "game/BuildSettings.h"
#include "game/Replay.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace {

// One recorded game, kept parsed so that the timing covers the replay and not the reading of its
// text; bytes is the length of that text.
struct Game {
    replay::Replay replay;
    size_t bytes = 0;
};

// Three difficulties times eight seeds give at most 24 games. The game seed joins both numbers, so
// no two games share one: seed 3 on difficulty 2 plays with 302.
std::vector<Game> recordGames() {
    // mkdtemp writes the final name into this array, so it must be writable, and dir points into
    // it.
    char tmpl[] = "/tmp/sixpockets-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    platform::files::setDataDir(dir ? dir : "/tmp");
    platform::log::setEcho(false);
    game::BuildSettings::get().serverHost.clear();
    std::vector<Game> games;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            const std::uint64_t gameSeed = seed * 100 + static_cast<std::uint64_t>(difficulty);
            const std::string json = app::recordAutoplayGame(difficulty, static_cast<int>(seed % 4), gameSeed).replayJson;
            // A recording that does not read back is left out, so the games counter can be below
            // 24.
            if (auto r = replay::read(json); r.replay) games.push_back({*r.replay, json.size()});
        }
    }
    // Removed only when mkdtemp made it; in the fallback the data directory is /tmp itself, which
    // must stay.
    if (dir) std::filesystem::remove_all(dir);
    return games;
}

void BM_PlayReplay(benchmark::State& state) {
    // Recorded once per process and before the timed loop starts.
    static const std::vector<Game> games = recordGames();
    std::vector<double> ms;
    size_t biggest = 0, strikes = 0;
    for (auto _ : state) {
        for (const auto& g : games) {
            auto start = std::chrono::steady_clock::now();
            auto out = app::playReplay(g.replay);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!out.played) state.SkipWithError(out.error.c_str());
            strikes += static_cast<size_t>(out.strikes);
            biggest = std::max(biggest, g.bytes);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["games"] = static_cast<double>(games.size());
    // With an even count this is the upper of the two middle values: 72 timings give index 36, the
    // 37th smallest.
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
    // Strikes add up over all iterations, so they are divided by the number of timings, not of
    // games.
    state.counters["strikes_per_game"] = ms.empty() ? 0 : static_cast<double>(strikes) / static_cast<double>(ms.size());
    state.counters["largest_replay_bytes"] = static_cast<double>(biggest);
}
BENCHMARK(BM_PlayReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
