// Start-up cost of the procedural assets: every clip, the music loop and the
// pictures the scenes draw, each made afresh (the caches are bypassed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "art/Music.h"
#include "art/Pictures.h"
#include "art/Sounds.h"

namespace {

void BM_AllSoundEffects(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < art::kSoundCount; ++i) benchmark::DoNotOptimize(art::makeSound(static_cast<art::SoundId>(i)));
    }
}
BENCHMARK(BM_AllSoundEffects)->Unit(benchmark::kMillisecond);

// The loops under the table: the two rolling bands and the room tone.
void BM_TableLoops(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(art::makeRolling(art::kRollSlowSpeed));
        benchmark::DoNotOptimize(art::makeRolling(art::kRollFastSpeed));
        benchmark::DoNotOptimize(art::makeRoomTone());
    }
}
BENCHMARK(BM_TableLoops)->Unit(benchmark::kMillisecond);

void BM_MusicLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::makeMusic());
}
BENCHMARK(BM_MusicLoop)->Unit(benchmark::kMillisecond);

// The start-up's warm-up as it runs, one clip or one slice of the music a
// frame: the longest slice is what the slowest start-up frame adds.
void BM_StartupArtSlices(benchmark::State& state) {
    double longest = 0;
    auto timed = [&](auto&& work) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    };
    for (auto _ : state) {
        for (int i = 0; i < art::kSoundCount; ++i)
            timed([&] { benchmark::DoNotOptimize(art::makeSound(static_cast<art::SoundId>(i))); });
        timed([&] { benchmark::DoNotOptimize(art::makeRolling(art::kRollSlowSpeed)); });
        timed([&] { benchmark::DoNotOptimize(art::makeRolling(art::kRollFastSpeed)); });
        timed([&] { benchmark::DoNotOptimize(art::makeRoomTone()); });
        art::MusicBuilder music;
        while (!music.done()) timed([&] { music.step(); });
        benchmark::DoNotOptimize(music.clip().samples.data());
    }
    state.counters["longest_slice_ms"] = longest;
}
BENCHMARK(BM_StartupArtSlices)->Unit(benchmark::kMillisecond);

// The table scene's pictures at the sizes it uses them.
void BM_TablePictures(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(art::ball(32, art::kWhiteBallColor));
        benchmark::DoNotOptimize(art::ball(32, art::kBlackBallColor));
        benchmark::DoNotOptimize(art::pocketHole(40));
        benchmark::DoNotOptimize(art::cue(512, 16));
        benchmark::DoNotOptimize(art::feltTile(128));
        benchmark::DoNotOptimize(art::woodTile(128));
        benchmark::DoNotOptimize(art::captureFrames(false, 32));
        benchmark::DoNotOptimize(art::captureFrames(true, 32));
        benchmark::DoNotOptimize(art::scoreEffectFrames(128));
        benchmark::DoNotOptimize(art::starFrames(40));
        benchmark::DoNotOptimize(art::changeEffectFrames(art::ChangeKind::MultiplierUp, 96));
        benchmark::DoNotOptimize(art::changeEffectFrames(art::ChangeKind::BlackLost, 96));
        benchmark::DoNotOptimize(art::changeEffectFrames(art::ChangeKind::BlackGained, 96));
    }
}
BENCHMARK(BM_TablePictures)->Unit(benchmark::kMillisecond);

// Buttons and panels of the menus and the HUD.
void BM_InterfacePictures(benchmark::State& state) {
    for (auto _ : state) {
        for (bool on : {true, false}) {
            benchmark::DoNotOptimize(art::speakerIcon(96, on));
            benchmark::DoNotOptimize(art::noteIcon(96, on));
        }
        benchmark::DoNotOptimize(art::cross(96));
        benchmark::DoNotOptimize(art::gear(96));
        benchmark::DoNotOptimize(art::backArrow(96));
        benchmark::DoNotOptimize(art::arrow(96, 64));
        benchmark::DoNotOptimize(art::roundedRect(512, 256, 32, 0x1C2128E6));
        benchmark::DoNotOptimize(art::circle(48, 0xFFFFFFFF));
        benchmark::DoNotOptimize(art::ring(48, 6, 0xFFFFFFFF));
        benchmark::DoNotOptimize(art::star(32, 5, art::kGold));
    }
}
BENCHMARK(BM_InterfacePictures)->Unit(benchmark::kMillisecond);

void BM_HelpPictures(benchmark::State& state) {
    for (auto _ : state) {
        for (auto g : {art::HelpGesture::SmallTurn, art::HelpGesture::NormalTurn, art::HelpGesture::BigTurn,
                       art::HelpGesture::Shot}) {
            benchmark::DoNotOptimize(art::helpPicture(g));
        }
    }
}
BENCHMARK(BM_HelpPictures)->Unit(benchmark::kMillisecond);

}  // namespace

// The bench target links the library without benchmark_main; this file is
// its one entry point.
