// One frame of the table scene while all seven balls roll: physics steps,
// ball rules and the controller alone, and the same frame drawn by the
// software renderer into a 540 x 960 target.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include <string>

#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"

namespace {

// Boots the table scene and sets every ball rolling; kick() keeps them at it.
struct RollingTable {
    RollingTable() {
        auto& e = platform::Engine::get();
        platform::log::setEcho(false);
        platform::files::setDataDir("/tmp");
        e.reset();
        e.useSimulatedWallClock(true);
        GameRecord::get().reinit();
        platform::random::seed(1);
        scenes::registerScenes();
        e.loadSceneNow(game::scene::kTable);
        for (int i = 0; i < 200; ++i) e.frame(1 / 60.0f);
        kick();
    }
    ~RollingTable() { platform::Engine::get().reset(); }
    void kick() {
        int k = 0;
        for (auto name : {"BlackBall", "ball_1", "ball_2", "ball_3", "ball_4", "ball_5", "ball_6"}) {
            auto b = platform::Engine::get().scene().find(name)->get<platform::Body>();
            b->setVelocity({k % 2 ? 700.0f : -650.0f, k % 3 ? 500.0f : -720.0f});
            ++k;
        }
    }
    void frame() {
        platform::Engine::get().frame(1 / 60.0f);
        if (++frames % 60 == 0) kick();
    }
    int frames = 0;
};

void BM_TableFrameWhileBallsRoll(benchmark::State& state) {
    RollingTable table;
    for (auto _ : state) table.frame();
}

void BM_TableFrameDrawnInSoftware(benchmark::State& state) {
    platform::sdl::Window::prepareDrivers(true);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        RollingTable table;
        auto& app = platform::Engine::get().app;
        app.screenWidth = 540;
        app.screenHeight = 960;
        platform::sdl::Renderer renderer(sdl);
        for (auto _ : state) {
            table.frame();
            renderer.draw(platform::Engine::get().scene());
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_TableFrameWhileBallsRoll)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableFrameDrawnInSoftware)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

