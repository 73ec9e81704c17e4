// One frame of the table scene while all seven balls roll: physics steps,
// ball rules and the controller (no rendering).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "state/Balance.h"

namespace {

void BM_TableFrameWhileBallsRoll(benchmark::State& state) {
    auto& e = platform::Engine::get();
    platform::log::setEcho(false);
    platform::files::setDataDir("/tmp");
    e.reset();
    e.useSimulatedWallClock(true);
    Balance::get().reinit();
    platform::random::seed(1);
    scenes::registerScenes();
    e.loadSceneNow(scenes::kTable);
    for (int i = 0; i < 200; ++i) e.frame(1 / 60.0f);
    auto& scene = e.scene();
    auto kick = [&] {
        int k = 0;
        for (auto name : {"BlackBall", "ball_1", "ball_2", "ball_3", "ball_4", "ball_5", "ball_6"}) {
            auto b = scene.find(name)->get<platform::Body>();
            b->setVelocity({k % 2 ? 700.0f : -650.0f, k % 3 ? 500.0f : -720.0f});
            ++k;
        }
    };
    kick();
    int frames = 0;
    for (auto _ : state) {
        e.frame(1 / 60.0f);
        if (++frames % 60 == 0) kick();  // keep them rolling
    }
    e.reset();
}
BENCHMARK(BM_TableFrameWhileBallsRoll)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

