#include "table/ShotForecast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/PhysicsProbe.h"
#include "table/PocketHole.h"
#include "table/Strike.h"

using platform::Vec2;

namespace {

enum class Kind { Ball, Cushion, Hole };
struct Item {
    Kind kind;
    int number;  // ball or pocket number
    Vec2 at{};   // a hole's centre
    float reach = 0;  // a hole's mouth
};

bool onFelt(Vec2 p, Vec2 half) { return std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y; }

// The fallback avoids a division by zero when the vector has no length.
Vec2 unit(Vec2 v, Vec2 fallback) {
    float l = v.length();
    return l > 0 ? v * (1 / l) : fallback;
}

// One ball's line: it starts when the ball first moves and ends at the first
// touch after that, or at rest.
struct Watch {
    ShotLine* line = nullptr;
    int item = -1;
    bool started = false;
    int startedBy = -1;  // the item whose touch set it going: not an end
    int mouth = -1;      // the hole item whose mouth it rattles in after a jaw
    Vec2 jawAt{};        // where it first met the jaw
    bool open() const { return line && !line->valid(); }
};

float radiusOf(const platform::GameObject& o) {
    auto c = o.get<platform::Collider>();
    return c ? c->radius : 0;
}

// Where a ball running from `from` along unit `dir` is `dist` from `centre`
// for the first time (the nearest approach when it never gets that close).
Vec2 touchPoint(Vec2 from, Vec2 dir, Vec2 centre, float dist) {
    // Solves for where the line enters the circle of radius dist. From (0,0) along (1,0) with dist
    // 30, a centre at (100,18) gives along 100, disc 576 and t 76. A centre at (100,40) makes disc
    // negative; it is cut to 0, which leaves the nearest approach at t 100.
    Vec2 w = centre - from;
    float along = platform::dot(w, dir);
    float disc = along * along - (platform::dot(w, w) - dist * dist);
    float t = along - std::sqrt(std::max(0.0f, disc));
    return from + dir * std::max(0.0f, t);
}

// The hole item whose mouth holds p, or -1.
int mouthAt(const std::vector<Item>& items, Vec2 p) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == Kind::Hole && platform::distance(p, items[i].at) <= items[i].reach)
            return static_cast<int>(i);
    return -1;
}

// The holes of the table as fixed triggers.
void addHoles(platform::PhysicsProbe& probe, std::vector<Item>& items, const ShotTable& t) {
    for (int i = 1; i <= 6; ++i)
        if (auto h = t.holes[static_cast<size_t>(i)]) {
            probe.addShape(*h);
            auto ph = h->get<PocketHole>();
            items.push_back({Kind::Hole, ph ? ph->myNumber : i, h->position().xy(), mouthReach(radiusOf(*h))});
        }
}

void addCushions(platform::PhysicsProbe& probe, std::vector<Item>& items, const ShotTable& t) {
    if (t.cushions)
        for (auto c : t.cushions->children())
            if (c->get<platform::Collider>()) {
                probe.addShape(*c);
                items.push_back({Kind::Cushion, 0});
            }
}

}  // namespace

// The jaws stand about a ball's width either side of a hole: a ball that met
// one within this reach may still drop, or come back out.
float mouthReach(float holeRadius) { return holeRadius + 64; }

ShotForecastResult forecastShot(const ShotTable& t, Vec2 dir, float power, float maxSeconds) {
    ShotForecastResult r;
    if (!t.blackBall || !(power > 0)) return r;
    platform::PhysicsProbe probe;
    std::vector<Item> items;
    int black = probe.addBody(*t.blackBall);
    items.push_back({Kind::Ball, 0});
    for (int i = 1; i <= 6; ++i) {
        auto o = t.balls[static_cast<size_t>(i)];
        if (!o || !o->activeInHierarchy() || !onFelt(o->position().xy(), t.feltHalf)) continue;
        probe.addBody(*o);
        items.push_back({Kind::Ball, i});
    }
    addCushions(probe, items, t);
    addHoles(probe, items, t);

    const float dt = platform::Engine::get().fixedDelta;
    probe.addForce(black, strike::force(dir, power));
    r.black.from = t.blackBall->position().xy();
    r.black.dir = dir;

    Watch blackW{&r.black, black, true, -1};
    Watch objectW{&r.object, -1, false, -1};
    Watch afterW{&r.blackAfter, black, false, -1};
    auto ballOf = [&](int item) { return items[static_cast<size_t>(item)].number; };

    // Ends a watched line at its ball's place now.
    auto finish = [&](Watch& w, ShotLine::End end, int other) {
        w.line->end = end;
        w.line->to = probe.position(w.item);
        if (end == ShotLine::End::Ball) w.line->ball = ballOf(other);
        if (end == ShotLine::End::Pocket) w.line->pocket = items[static_cast<size_t>(other)].number;
    };
    auto endFor = [&](int other) {
        switch (items[static_cast<size_t>(other)].kind) {
            case Kind::Ball: return ShotLine::End::Ball;
            case Kind::Cushion: return ShotLine::End::Cushion;
            case Kind::Hole: return ShotLine::End::Pocket;
        }
        return ShotLine::End::Cushion;
    };
    // Stopped in a pocket's mouth without dropping: the line ends at the jaw.
    auto finishJaw = [&](Watch& w) {
        w.line->end = ShotLine::End::Jaw;
        w.line->to = w.jawAt;
        w.line->pocket = items[static_cast<size_t>(w.mouth)].number;
    };
    // A touch that would end the line: in a pocket's mouth the ball goes on
    // past the jaws. True when the line has ended.
    auto meets = [&](Watch& w, int other) {
        Kind k = items[static_cast<size_t>(other)].kind;
        if (w.mouth >= 0) {
            if (k == Kind::Cushion) return false;  // still rattling
            if (k == Kind::Ball) {
                finishJaw(w);
                return true;
            }
            finish(w, ShotLine::End::Pocket, other);
            w.line->rattle = true;
            return true;
        }
        if (k == Kind::Cushion) {
            Vec2 at = probe.position(w.item);
            if (int m = mouthAt(items, at); m >= 0) {
                w.mouth = m;
                w.jawAt = at;
                return false;
            }
        }
        finish(w, endFor(other), other);
        return true;
    };

    int steps = static_cast<int>(maxSeconds / dt);
    for (int s = 0; s < steps; ++s) {
        probe.step(dt);
        for (auto& touch : probe.touches()) {
            for (int side = 0; side < 2; ++side) {
                int me = side ? touch.b : touch.a, other = side ? touch.a : touch.b;
                if (me < 0 || other < 0) continue;
                if (items[static_cast<size_t>(me)].kind != Kind::Ball) continue;
                if (touch.trigger && items[static_cast<size_t>(other)].kind != Kind::Hole) continue;
                if (me == black && blackW.open()) {
                    if (!meets(blackW, other)) continue;
                    if (r.black.end == ShotLine::End::Ball) {
                        r.struck = ballOf(other);
                        objectW.item = other;
                        objectW.startedBy = black;
                        // The step has already carried both on past the touch: take
                        // where they met from the straight run in.
                        Vec2 centre = t.balls[static_cast<size_t>(r.struck)]->position().xy();
                        r.black.to = touchPoint(r.black.from, dir, centre, 2 * radiusOf(*t.blackBall));
                        r.object.from = centre;
                        afterW.startedBy = other;
                        r.blackAfter.from = r.black.to;
                    }
                } else if (me == objectW.item && objectW.open() && objectW.started) {
                    if (other == objectW.startedBy && !touch.trigger) continue;  // the strike itself
                    meets(objectW, other);
                } else if (me == black && afterW.open() && afterW.started) {
                    if (other == afterW.startedBy && !touch.trigger) continue;
                    meets(afterW, other);
                }
                if (items[static_cast<size_t>(other)].kind == Kind::Hole) probe.remove(me);
            }
        }
        // A rule may turn the struck ball at its first motion and after each touch.
        auto turnStruck = [&] {
            if (!t.turn || !objectW.open()) return;
            Vec2 v = probe.velocity(objectW.item);
            if (v.length() > 0 && t.turn(r.struck, probe.position(objectW.item), v)) probe.setVelocity(objectW.item, v);
        };
        if (objectW.started && objectW.open())
            for (auto& touch : probe.touches())
                if (touch.a == objectW.item || touch.b == objectW.item) {
                    turnStruck();
                    break;
                }
        // A line starts with its ball's first motion after the contact.
        // (The black ball's too: its new direction is there once the contact has pushed the white one.)
        if (objectW.item >= 0 && !objectW.started) {
            Vec2 v = probe.velocity(objectW.item);
            if (v.length() > 0) {
                objectW.started = true;
                r.object.dir = unit(v, dir);
                turnStruck();
                afterW.started = true;
                r.blackAfter.dir = unit(probe.velocity(black), dir);
                if (afterW.open() && probe.velocity(black).length() == 0) finish(afterW, ShotLine::End::Rest, -1);
            }
        }
        for (Watch* w : {&blackW, &objectW, &afterW}) {
            if (!w->open() || !w->started || w->item < 0) continue;
            bool still = probe.velocity(w->item).length() == 0;
            if (w->mouth >= 0) {
                // Out of the mouth again, or stopped in it: the jaw turned it away.
                const Item& hole = items[static_cast<size_t>(w->mouth)];
                if (still || platform::distance(probe.position(w->item), hole.at) > hole.reach) finishJaw(*w);
            } else if (still) {
                finish(*w, ShotLine::End::Rest, -1);
            }
        }
        if (blackW.open()) continue;
        if (r.black.end != ShotLine::End::Ball || (!objectW.open() && !afterW.open())) break;
    }
    return r;
}

// Nothing else is in the probe, so the roll is unobstructed and the choice of direction is
// arbitrary. The loop stops at rest or after 3600 steps, which at a step of 0.02 s would be 72
// seconds.
float freeRollDistance(const platform::GameObject& blackBall, float power) {
    if (!(power > 0)) return 0;
    platform::PhysicsProbe probe;
    int b = probe.addBody(blackBall);
    Vec2 from = probe.position(b);
    probe.addForce(b, strike::force(Vec2{1, 0}, power));
    const float dt = platform::Engine::get().fixedDelta;
    for (int s = 0; s < 60 * 60; ++s) {
        probe.step(dt);
        if (probe.velocity(b).length() == 0) break;
    }
    return platform::distance(from, probe.position(b));
}

bool freeRollStop(const ShotTable& t, Vec2 dir, float power, Vec2& stop) {
    if (!t.blackBall || !(power > 0)) return false;
    platform::PhysicsProbe probe;
    std::vector<Item> items;
    int b = probe.addBody(*t.blackBall);
    items.push_back({Kind::Ball, 0});
    addCushions(probe, items, t);
    addHoles(probe, items, t);
    probe.addForce(b, strike::force(dir, power));
    const float dt = platform::Engine::get().fixedDelta;
    for (int s = 0; s < 60 * 60; ++s) {
        probe.step(dt);
        for (auto& touch : probe.touches()) {
            int other = touch.a == b ? touch.b : touch.a;
            if (other >= 0 && items[static_cast<size_t>(other)].kind == Kind::Hole) return false;
        }
        if (probe.velocity(b).length() == 0) break;
    }
    stop = probe.position(b);
    return true;
}
