// One frame of the table scene while all seven balls roll: physics steps,
// ball rules and the controller alone, and the same frame drawn by the
// software renderer into a 540 x 960 and a 1080 x 1920 target. Each case
// also counts the C++ allocations a frame makes (SDL's own, in C, are not
// counted): a steady frame should make none.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <memory>
#include <new>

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
std::atomic<long> allocations{0};
}  // namespace

// The counting pair below is malloc and free underneath, matched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations per frame over the timed loop, as a counter of the case.
struct AllocationCount {
    benchmark::State& state;
    long start = allocations.load();
    explicit AllocationCount(benchmark::State& s) : state(s) {}
    ~AllocationCount() {
        double frames = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations.load() - start) / frames : 0;
    }
};

// Boots the table scene and sets every ball rolling; kick() keeps them at it.
struct RollingTable {
    // `rolling`: how many of the seven balls are kept rolling.
    explicit RollingTable(int rolling = 7) : rolling_(rolling) {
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
            if (k >= rolling_) break;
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
    int rolling_;
};

void BM_TableFrameWhileBallsRoll(benchmark::State& state) {
    RollingTable table;
    for (int i = 0; i < 120; ++i) table.frame();  // past the first kicks' one-off work
    AllocationCount count(state);
    for (auto _ : state) table.frame();
}

// Args: the target's width and height in pixels, and whether it is RGBA32
// instead of the format of a window's surface on X11 and of SDL's dummy
// driver (RGB888), which the game draws onto. Colour-modulated blits onto
// RGBA32 miss SDL's fast paths: texts cost several times as much there.
void BM_TableFrameDrawnInSoftware(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const Uint32 kWindowFormat = state.range(2) ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB888;
    platform::sdl::Window::prepareDrivers(true);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kWindowFormat);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        RollingTable table;
        auto& app = platform::Engine::get().app;
        app.screenWidth = w;
        app.screenHeight = h;
        platform::sdl::Renderer renderer(sdl);
        // Pictures uploaded, steady sizes scaled once, texts rasterised.
        for (int i = 0; i < 120; ++i) {
            table.frame();
            renderer.draw(platform::Engine::get().scene());
        }
        AllocationCount count(state);
        for (auto _ : state) {
            table.frame();
            renderer.draw(platform::Engine::get().scene());
        }
        auto& st = renderer.stats();
        state.counters["items"] = st.items;
        state.counters["strips"] = st.strips;
        state.counters["hidden"] = st.hidden;
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// A frame that changes only in part, drawn onto a window-format target:
// whole (as the accelerated renderer and a screenshot draw) or only the
// changed rectangles (the software renderer in a window). Args: width,
// height, balls rolling (1: one ball crosses the table; 7: all of them),
// partial redraws on. `changed_share` is the share of the canvas redrawn.
void BM_TablePartlyChangedFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    platform::sdl::Window::prepareDrivers(true);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        RollingTable table(static_cast<int>(state.range(2)));
        auto& app = platform::Engine::get().app;
        app.screenWidth = w;
        app.screenHeight = h;
        platform::sdl::Renderer renderer(sdl);
        renderer.setPartialRedraw(state.range(3) != 0);
        for (int i = 0; i < 120; ++i) {
            table.frame();
            renderer.draw(platform::Engine::get().scene());
        }
        // The balls drawn where a path across the felt puts them, whatever
        // the physics made of the kicks: the picture changes by `rolling`
        // balls a frame.
        std::vector<platform::GameObject*> balls;
        for (auto name : {"BlackBall", "ball_1", "ball_2", "ball_3", "ball_4", "ball_5", "ball_6"})
            if (static_cast<int>(balls.size()) < state.range(2))
                if (auto* b = platform::Engine::get().scene().find(name)) balls.push_back(b);
        auto place = [&](int frame) {
            float t = static_cast<float>(frame) / 60.0f;
            for (size_t k = 0; k < balls.size(); ++k) {
                float phase = static_cast<float>(k);
                balls[k]->setPosition(platform::Vec2{180 * std::cos(2 * t + phase), 380 * std::sin(2.6f * t + phase)});
            }
        };
        AllocationCount count(state);
        double changed = 0, whole = 0, rects = 0;
        int frame = 0;
        for (auto _ : state) {
            table.frame();
            place(++frame);
            renderer.draw(platform::Engine::get().scene());
            rects += static_cast<double>(renderer.changedRects().size());
            const auto& st = renderer.stats();
            if (st.whole)
                ++whole;
            else
                changed += static_cast<double>(st.changedPixels) / (static_cast<double>(w) * h);
        }
        double frames = static_cast<double>(state.iterations());
        state.counters["changed_share"] = frames > 0 ? (changed + whole) / frames : 0;
        state.counters["whole_frames"] = frames > 0 ? whole / frames : 0;
        state.counters["rects"] = frames > 0 ? rects / frames : 0;
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// The first visit's table at rest with the help arrow bobbing, the whole
// frame as a window runs it: the engine's frame, the draw list gathered and
// the changed rectangles drawn (partial redraws on), onto a 540 x 960
// window-format target. Only the arrow moves.
void BM_TableHelpArrowFrame(benchmark::State& state) {
    const int w = 540, h = 960;
    platform::sdl::Window::prepareDrivers(true);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        RollingTable table(0);
        auto& app = platform::Engine::get().app;
        app.screenWidth = w;
        app.screenHeight = h;
        platform::sdl::Renderer renderer(sdl);
        renderer.setPartialRedraw(true);
        auto frame = [&] {
            platform::Engine::get().frame(1 / 60.0f);
            if (renderer.prepare(platform::Engine::get().scene())) renderer.render();
        };
        for (int i = 0; i < 120; ++i) frame();
        AllocationCount count(state);
        double changed = 0;
        for (auto _ : state) {
            frame();
            changed += static_cast<double>(renderer.stats().changedPixels) / (static_cast<double>(w) * h);
        }
        double frames = static_cast<double>(state.iterations());
        state.counters["changed_share"] = frames > 0 ? changed / frames : 0;
        state.counters["items"] = renderer.stats().items;
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_TableFrameWhileBallsRoll)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableFrameDrawnInSoftware)
    ->ArgNames({"w", "h", "rgba32"})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_TableHelpArrowFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_TablePartlyChangedFrame)
    ->ArgNames({"w", "h", "rolling", "partial"})
    ->Args({540, 960, 1, 0})
    ->Args({540, 960, 1, 1})
    ->Args({540, 960, 7, 1})
    ->Args({1080, 1920, 1, 0})
    ->Args({1080, 1920, 1, 1})
    ->Args({1080, 1920, 7, 1})
    ->Args({1440, 3120, 1, 0})
    ->Args({1440, 3120, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
