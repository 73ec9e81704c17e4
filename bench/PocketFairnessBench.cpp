// Fair pockets, measured: a seeded batch of single shots on an otherwise
// empty table (the black ball and one white ball at random places), the cue
// aimed so that the guide's struck line runs to the centre of a pocket
// mouth, at the softest power (in steps of 0.25) that the guide shows as
// reaching it. Each shot is played for real through the table scene; the
// figures are the angle between the guide's struck line and the white
// ball's real first direction (median, worst) and the share potted.
//
// Two rounds: the physics alone (no aim help, what the guide shows), and
// with Easy's aim help of level 1 on top (the help may bend the ball).
//   build/sixpockets_bench --benchmark_filter=PocketFairness
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "game/GameRecord.h"
#include "game/LevelTables.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "table/AimGuide.h"
#include "table/Ball.h"
#include "table/TableController.h"

using platform::Vec2;
using platform::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kR = 19.5f;
// The centres of the six pocket mouths (where the pocket targets stand).
constexpr Vec2 kMouth[7] = {{0, 0}, {-246, 486}, {246, 486}, {-250, 0}, {250, 0}, {-246, -486}, {246, -486}};

float signedAngle(Vec2 from, Vec2 to) {
    return std::atan2(from.x * to.y - from.y * to.x, platform::dot(from, to)) * kRadToDeg;
}

struct Figures {
    int shots = 0, potted = 0, pottedThere = 0, skipped = 0;
    std::vector<float> errors;
    std::vector<float> geometric;  // what the plain line of centres would have shown
    static float median(std::vector<float> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static float worst(const std::vector<float>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

struct PocketTable {
    platform::Engine& e = platform::Engine::get();
    GameRecord& b = GameRecord::get();
    PocketTable() {
        platform::log::setEcho(false);
        platform::files::setDataDir("/tmp");
        e.reset();
        e.useSimulatedWallClock(true);
        b.reinit();
        platform::random::seed(1);
        scenes::registerScenes();
        e.loadSceneNow(game::scene::kTable);
        for (int i = 0; i < 240; ++i) e.frame(1 / 60.0f);
    }
    ~PocketTable() { e.reset(); }
    TableController& logic() { return *e.scene().find("gameLogic")->get<TableController>(); }
    AimGuide& guide() { return *logic().aimGuide->get<AimGuide>(); }
    platform::GameObject& ball(int i) { return i == 0 ? *logic().blackBall : *logic().balls[static_cast<size_t>(i)]; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1 / 60.0f);
    }

    // The guide's struck direction for the cue at angle a, at power p.
    Vec2 shown(float a, float p) {
        logic().myCue->setAngle(a);
        guide().power = p;
        guide().refresh();
        return guide().contact.ball == 1 ? guide().contact.objectDir : Vec2{};
    }

    // One shot; false when no aim and power were found that the guide shows potting.
    bool play(std::mt19937& rng, bool help, Figures& f) {
        std::uniform_real_distribution<float> xs(-200, 200), ys(-440, 440);
        Vec2 cue{xs(rng), ys(rng)}, obj{xs(rng), ys(rng)};
        if (platform::distance(cue, obj) < 4 * kR) return false;
        // A pocket the cut can reach: the ghost ball's side of the white ball faces the cue.
        std::vector<int> pockets;
        for (int p = 1; p <= 6; ++p) {
            Vec2 u = (kMouth[p] - obj).normalized();
            Vec2 ghost = obj - u * (2 * kR);
            Vec2 in = (ghost - cue).normalized();
            if (platform::distance(obj, kMouth[p]) > 3 * kR && platform::dot(in, u) > std::cos(65 / kRadToDeg))
                pockets.push_back(p);
        }
        if (pockets.empty()) return false;
        int pocket = pockets[std::uniform_int_distribution<size_t>(0, pockets.size() - 1)(rng)];

        b.level.numShoot = 3;
        b.game.numBlackBall = 3;
        b.level.numActiveBall = 6;
        b.levels.chance.fill(help ? levelTables::chance[0][1] : 0);
        b.settings.isDiff = help ? 0 : 2;
        b.levels.onCenter = help;
        for (int i = 2; i <= 6; ++i) ball(i).setActive(false);
        ball(1).get<Ball>()->setBallOn();
        ball(0).get<Ball>()->setBallOn();
        ball(0).setPosition(Vec3{cue.x, cue.y, 0});
        ball(1).setPosition(Vec3{obj.x, obj.y, 0});
        logic().myCue->setPosition(Vec3{cue.x, cue.y, 0});
        frames(45);  // the moved balls fall asleep, as between shots

        Vec2 u = (kMouth[pocket] - obj).normalized();
        Vec2 g = obj - u * (2 * kR) - cue;
        float a0 = std::atan2(g.y, g.x) * kRadToDeg;
        // The softest power the guide shows reaching the pocket, and the aim
        // that runs its struck line to the mouth's centre at that power.
        for (float p = 1; p <= 9; p += 0.25f) {
            float a = a0, prevA = a0 + 0.3f;
            Vec2 d = shown(prevA, p);
            if (d.length() == 0) continue;
            float prevE = signedAngle(u, d);
            for (int it = 0; it < 20; ++it) {
                d = shown(a, p);
                if (d.length() == 0) break;
                float err = signedAngle(u, d);
                if (std::fabs(err) < 0.01f) break;
                float slope = (err - prevE) / (a - prevA);
                prevA = a;
                prevE = err;
                if (slope == 0) break;
                a -= err / slope;
            }
            d = shown(a, p);
            auto& fc = guide().forecast;
            if (d.length() == 0 || std::fabs(signedAngle(u, d)) > 0.05f) continue;
            if (fc.object.end != ShotLine::End::Pocket || fc.object.pocket != pocket) continue;
            // Strike as the ruler's release would, and follow the white ball.
            Vec2 guideDir = d;
            Vec2 geometricDir = (obj - guide().contact.ghost).normalized();
            guide().restPower = p;
            frames(1);
            logic().setShoot(p);
            auto body = ball(1).get<platform::Body>();
            Vec2 first{};
            bool done = false;
            for (int i = 0; i < 60 * 15 && !done; ++i) {
                frames(1);
                if (first.length() == 0 && body->velocity().length() > 0) first = body->velocity();
                done = !b.holds.onShoot && logic().myCue->activeSelf();
            }
            auto ballPart = ball(1).get<Ball>();
            ++f.shots;
            if (!help && first.length() > 0) {
                f.errors.push_back(std::fabs(signedAngle(guideDir, first)));
                f.geometric.push_back(std::fabs(signedAngle(geometricDir, first)));
            }
            if (ballPart->ballOff) {
                ++f.potted;
                auto hole = ballPart->holeObj;
                if (hole && platform::distance(hole->position().xy(), kMouth[pocket]) < 40) ++f.pottedThere;
            }
            frames(40);
            return true;
        }
        ++f.skipped;
        return false;
    }
};

void BM_PocketFairness(benchmark::State& state) {
    const bool help = state.range(0) != 0;
    const int wanted = static_cast<int>(state.range(1));
    Figures f;
    for (auto _ : state) {
        PocketTable table;
        std::mt19937 rng(18);
        for (int tries = 0; f.shots < wanted && tries < wanted * 20; ++tries) table.play(rng, help, f);
    }
    state.counters["shots"] = f.shots;
    state.counters["potted_pct"] = f.shots ? 100.0 * f.potted / f.shots : 0;
    state.counters["in_aimed_pocket_pct"] = f.shots ? 100.0 * f.pottedThere / f.shots : 0;
    if (!help) {
        state.counters["median_err_deg"] = Figures::median(f.errors);
        state.counters["worst_err_deg"] = Figures::worst(f.errors);
        std::printf("pocket fairness: the plain line of centres would be off by median %.3f deg, worst %.3f deg\n",
                    static_cast<double>(Figures::median(f.geometric)),
                    static_cast<double>(Figures::worst(f.geometric)));
    }
    std::printf(
        "pocket fairness (%s): %d shots, median error %.3f deg, worst %.3f deg, potted %.1f %% (%.1f %% in the aimed "
        "pocket), %d placements without a shot the guide shows potting\n",
        help ? "with Easy's aim help" : "physics alone", f.shots, static_cast<double>(Figures::median(f.errors)),
        static_cast<double>(Figures::worst(f.errors)), f.shots ? 100.0 * f.potted / f.shots : 0.0,
        f.shots ? 100.0 * f.pottedThere / f.shots : 0.0, f.skipped);
}

// One forecast of the guide: the rack as a level starts, a firm and a soft strike.
void BM_AimGuideForecast(benchmark::State& state) {
    PocketTable table;
    auto& g = table.guide();
    g.power = static_cast<float>(state.range(0));
    for (auto _ : state) g.refresh();
}

BENCHMARK(BM_AimGuideForecast)->ArgNames({"power"})->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PocketFairness)
    ->ArgNames({"help", "shots"})
    ->Args({0, 200})
    ->Args({1, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
