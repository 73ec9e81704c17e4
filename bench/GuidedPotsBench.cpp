// What the guide promises, measured as a player uses it: real games from the
// rack through the table scene, with the difficulty's own rules (the aim
// help included). For each shot a scripted player picks a white ball and a
// pocket, turns the cue to the line of centres, then reads the guide's
// struck line and corrects the aim towards the pocket's mouth up to three
// times at each of a few powers; it strikes the first aim that lights a
// pocket, or else its last aim. Figures: the share of lit shots that
// potted the struck ball in the lit pocket (guided pots), and over all
// shots the share the guide lit against the share that potted.
//   build/sixpockets_bench --benchmark_filter=GuidedPots
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "table/AimGuide.h"
#include "table/Ball.h"
#include "table/PocketHole.h"
#include "table/TableController.h"

using platform::Vec2;

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kR = 19.5f;
constexpr Vec2 kMouth[7] = {{0, 0}, {-246, 486}, {246, 486}, {-250, 0}, {250, 0}, {-246, -486}, {246, -486}};

float signedAngle(Vec2 from, Vec2 to) {
    return std::atan2(from.x * to.y - from.y * to.x, platform::dot(from, to)) * kRadToDeg;
}

struct Figures {
    int shots = 0, lit = 0, litPotted = 0, potted = 0;
};

struct GuidedGame {
    platform::Engine& e = platform::Engine::get();
    GameRecord& b = GameRecord::get();
    explicit GuidedGame(int difficulty, unsigned seed) {
        platform::log::setEcho(false);
        platform::files::setDataDir("/tmp");
        e.reset();
        e.useSimulatedWallClock(true);
        b.reinit();
        b.settings.isDiff = difficulty;
        b.setDiff();
        platform::random::seed(seed);
        scenes::registerScenes();
        e.loadSceneNow(game::scene::kTable);
        waitForAim();
    }
    ~GuidedGame() { e.reset(); }
    TableController& logic() { return *e.scene().find("gameLogic")->get<TableController>(); }
    AimGuide& guide() { return *logic().aimGuide->get<AimGuide>(); }
    platform::GameObject& ball(int i) { return i == 0 ? *logic().blackBall : *logic().balls[static_cast<size_t>(i)]; }
    bool over() const { return b.game.numBlackBall <= 0 || b.game.onWin; }
    bool waitForAim() {
        for (int i = 0; i < 60 * 30; ++i) {
            if (!b.holds.onPause && !b.holds.onShoot && logic().myCue->activeSelf() && !over()) return true;
            e.frame(1 / 60.0f);
        }
        return false;
    }
    // What the guide shows for the cue at angle a and power p.
    void aim(float a, float p) {
        logic().myCue->setAngle(a);
        guide().restPower = p;
        e.frame(1 / 60.0f);
    }
    bool onFelt(int i) {
        auto& o = ball(i);
        Vec2 q = o.position().xy();
        return o.activeInHierarchy() && !o.get<Ball>()->ballOff && std::fabs(q.x) <= 240 && std::fabs(q.y) <= 480;
    }

    // One shot; false when the game is over.
    bool shot(Figures& f) {
        if (!waitForAim()) return false;
        if (b.level.numShoot == 0) {  // the break: not a guided shot
            aim(90, 9);
            logic().setShoot(9);
            return waitForAim();
        }
        Vec2 cue = ball(0).position().xy();
        float bestA = 90, bestP = 4;
        bool lit = false;
        float bestCut = 1e9f;
        for (int w = 1; w <= 6 && !lit; ++w) {
            if (!onFelt(w)) continue;
            Vec2 obj = ball(w).position().xy();
            for (int k = 1; k <= 6 && !lit; ++k) {
                Vec2 u = (kMouth[k] - obj).normalized();
                Vec2 ghost = obj - u * (2 * kR);
                Vec2 in = (ghost - cue).normalized();
                float cut = std::acos(std::clamp(platform::dot(in, u), -1.0f, 1.0f)) * kRadToDeg;
                if (cut > 65 || platform::distance(obj, kMouth[k]) < 2 * kR) continue;
                float a0 = std::atan2(in.y, in.x) * kRadToDeg;
                if (cut < bestCut) bestCut = cut, bestA = a0;
                for (float p : {3.0f, 4.5f, 6.0f}) {
                    float a = a0;
                    // Read the struck line off the guide and turn it onto the mouth, up to three times.
                    for (int c = 0; c <= 3; ++c) {
                        aim(a, p);
                        if (guide().litPocket() == k && guide().forecast.struck == w) {
                            lit = true;
                            bestA = a, bestP = p;
                            break;
                        }
                        if (guide().forecast.struck != w || c == 3) break;
                        Vec2 d = guide().contact.objectDir;
                        Vec2 want = (kMouth[k] - guide().forecast.object.from).normalized();
                        // A thin cut turns the struck line about twice as fast as the cue.
                        a += signedAngle(d, want) * 0.5f;
                    }
                }
            }
        }
        aim(bestA, bestP);
        int litPocket = guide().litPocket();
        int struck = guide().forecast.struck;
        logic().setShoot(bestP);
        bool more = waitForAim();
        ++f.shots;
        bool potted = false;
        if (struck >= 1) {
            auto part = ball(struck).get<Ball>();
            int hole = part->holeObj ? part->holeObj->get<PocketHole>()->myNumber : 0;
            potted = hole != 0;  // cleared before the shot: it dropped in this one
            if (litPocket) {
                ++f.lit;
                if (potted && hole == litPocket) ++f.litPotted;
            }
        }
        if (potted) ++f.potted;
        return more;
    }
};

void BM_GuidedPots(benchmark::State& state) {
    const int difficulty = static_cast<int>(state.range(0));
    const int wanted = static_cast<int>(state.range(1));
    Figures f;
    for (auto _ : state) {
        for (unsigned seed = 1; f.shots < wanted && seed < 400; ++seed) {
            GuidedGame g(difficulty, seed);
            for (int n = 0; n < 40 && f.shots < wanted && !g.over(); ++n) {
                // Each shot from where the balls rest: the hole a ball dropped in is cleared for the next.
                for (int i = 1; i <= 6; ++i) g.ball(i).get<Ball>()->holeObj = nullptr;
                if (!g.shot(f)) break;
            }
        }
    }
    auto pct = [](int a, int n) { return n ? 100.0 * a / n : 0.0; };
    state.counters["shots"] = f.shots;
    state.counters["guided_pot_pct"] = pct(f.litPotted, f.lit);
    state.counters["lit_pct"] = pct(f.lit, f.shots);
    state.counters["potted_pct"] = pct(f.potted, f.shots);
    std::printf("guided pots (%s): %d shots, the guide lit a pocket on %d (%.1f %%), %d of them potted there "
                "(%.1f %%); potted overall %.1f %%\n",
                difficulty == 0 ? "Easy" : difficulty == 1 ? "Normal" : "Hard", f.shots, f.lit, pct(f.lit, f.shots),
                f.litPotted, pct(f.litPotted, f.lit), pct(f.potted, f.shots));
}
BENCHMARK(BM_GuidedPots)->Args({0, 200})->Args({1, 200})->Args({2, 200})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
