#include "table/AimGuide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/GameRecord.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Widgets.h"
#include "table/Ball.h"
#include "table/TouchAiming.h"

using platform::Vec2;
using platform::Vec3;

using platform::show;

namespace {
constexpr int kTargetLevel = 2;
// Lines keep this far inside the felt's edge: half the widest line.
constexpr float kEdgeMargin = 6;

float objectLineLength(Vec2 objectDir, Vec2 cueDir) {
    // The fixed geometric line of firstContact: longer for a full hit, shorter for a thin cut.
    constexpr float kMin = 40, kMax = 150;
    float cut = std::max(0.0f, platform::dot(objectDir, cueDir));
    return kMin + (kMax - kMin) * cut;
}

Vec2 perp(Vec2 d) { return {-d.y, d.x}; }

// Clips the segment a-b to the rectangle |x| <= half.x, |y| <= half.y;
// false when nothing of it is inside.
bool clip(Vec2& a, Vec2& b, Vec2 half) {
    float t0 = 0, t1 = 1;
    Vec2 d = b - a;
    auto edge = [&](float p, float q) {
        if (p == 0) return q >= 0;
        float t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-d.x, a.x + half.x) || !edge(d.x, half.x - a.x) || !edge(-d.y, a.y + half.y) ||
        !edge(d.y, half.y - a.y))
        return false;
    Vec2 a2 = a + d * t0, b2 = a + d * t1;
    a = a2;
    b = b2;
    return true;
}

}  // namespace

AimContact firstContact(Vec2 from, Vec2 dir, float r, Vec2 feltHalf, const Vec2* balls, int count) {
    AimContact c;
    constexpr float inf = std::numeric_limits<float>::infinity();
    float best = inf;
    // The felt's edge less a radius is where the ball's centre meets a cushion.
    auto wall = [&](float p, float d, float half) {
        if (d > 1e-6f) return (half - r - p) / d;
        if (d < -1e-6f) return (-half + r - p) / d;
        return inf;
    };
    best = std::min(wall(from.x, dir.x, feltHalf.x), wall(from.y, dir.y, feltHalf.y));
    if (best < 0) best = 0;
    for (int i = 0; i < count; ++i) {
        Vec2 w = balls[i] - from;
        float along = platform::dot(w, dir);
        if (along <= 0) continue;
        float disc = along * along - (platform::dot(w, w) - 4 * r * r);
        if (disc < 0) continue;
        float t = along - std::sqrt(disc);
        if (t < 0) t = 0;  // touching already
        if (t < best) {
            best = t;
            c.ball = i;
        }
    }
    c.distance = best;
    c.ghost = from + dir * best;
    if (c.ball >= 0) {
        Vec2 n = balls[c.ball] - c.ghost;
        float len = std::sqrt(platform::dot(n, n));
        c.objectDir = len > 0 ? n * (1 / len) : dir;
        c.objectEnd = c.ghost + c.objectDir * (2 * r + 4 + objectLineLength(c.objectDir, dir));
    } else {
        c.objectEnd = c.ghost;
    }
    return c;
}

void AimGuide::start() {
    setColor();
    update();
}

void AimGuide::setColor() {
    auto& b = GameRecord::get();
    bool target = b.game.numLevel >= 0 && static_cast<size_t>(b.game.numLevel) < b.levels.gameType.size() &&
                  b.levels.gameType[static_cast<size_t>(b.game.numLevel)] == kTargetLevel;
    show(red, target);
    show(white, !target);
    show(tableColor, !target);
    lastAngle_ = 1e9f;  // the newly shown set is drawn at once
}

void AimGuide::update() {
    if (!myCue || !myCue->activeInHierarchy()) return;
    float coming = touch ? touch->comingPower() : 0;
    bool held = coming > 0;
    float p = held ? coming : restPower;
    Vec2 from = myCue->position().xy();
    float angle = myCue->angle();
    Vec2 pts[6];
    int n = 0;
    for (int i = 1; i <= 6; ++i) {
        auto o = balls[static_cast<size_t>(i)];
        if (!o || !o->activeInHierarchy()) continue;
        Vec2 q = o->position().xy();
        if (std::fabs(q.x) > feltHalf.x || std::fabs(q.y) > feltHalf.y) continue;
        pts[n++] = q;
    }
    int shot = GameRecord::get().level.numShoot;
    // Only a turn, a new place, another power or balls that moved redraw it.
    bool same = from == lastFrom_ && angle == lastAngle_ && n == lastCount_ && p == lastPower_ &&
                shot == lastShot_ && held == lastHeld_;
    for (int i = 0; same && i < n; ++i) same = pts[i] == lastBalls_[static_cast<size_t>(i)];
    if (same) return;
    lastHeld_ = held;
    lastFrom_ = from;
    lastAngle_ = angle;
    lastCount_ = n;
    lastPower_ = p;
    lastShot_ = shot;
    for (int i = 0; i < n; ++i) lastBalls_[static_cast<size_t>(i)] = pts[i];
    power = p;
    rollTick = -1;
    rollShown = false;
    if (held && blackBall) {
        // Where the black ball alone would stop, off the cushions too; none
        // when it would drop into a pocket.
        ShotTable table;
        table.blackBall = blackBall;
        table.cushions = cushions;
        table.holes = holes;
        table.feltHalf = feltHalf;
        rollShown = freeRollStop(table, myCue->right(), p, rollAt);
        if (rollShown) rollTick = platform::distance(from, rollAt);
    }
    refresh();
}

bool AimGuide::helpLikely() const {
    auto& b = GameRecord::get();
    if (b.level.numShoot < 1) return false;  // the coming shot is the break: no help
    size_t level = static_cast<size_t>(std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.chance.size()) - 1));
    return b.levels.chance[level] >= kHelpLikely;
}

bool AimGuide::aimHelpTurn(int ball, Vec2 at, Vec2& v) const {
    // As the balls' aim help does: a ray along the run that meets a pocket
    // target first turns the ball onto it (onto the hole inside the magnet zone).
    auto self = ball >= 1 && ball <= 6 ? balls[static_cast<size_t>(ball)] : nullptr;
    float speed = v.length();
    if (speed <= kHelpMinSpeed) return false;
    Vec2 d = v * (1 / speed);
    auto hit = platform::raycast(at, d, platform::kRayUnbounded, self, false);
    if (!hit || !hit.object || hit.object->tag != "Target") return false;
    // Between shots the cushions are off: one before the target blocks the ray.
    if (cushions)
        for (auto c : cushions->children()) {
            auto col = c->get<platform::Collider>();
            if (!col) continue;
            Vec2 lo = c->position().xy() + col->offset - col->size * 0.5f;
            Vec2 hi = lo + col->size;
            Vec2 a = at - lo, b = hit.point - lo;  // the segment in the box's corner frame
            Vec2 half = (hi - lo) * 0.5f;
            a = a - half;
            b = b - half;
            if (clip(a, b, half)) return false;
        }
    Vec2 aim = hit.object->position().xy();
    for (int i = 1; i <= 6; ++i) {
        auto h = holes[static_cast<size_t>(i)];
        auto t = targets[static_cast<size_t>(i)];
        if (t == hit.object && h && platform::distance(at, h->position().xy()) < kMagnetReach + ballRadius)
            aim = h->position().xy();
    }
    if (GameRecord::get().settings.isDiff >= 1 && platform::distance(at, aim) > 300.0f) return false;
    v = (aim - at).normalized() * speed;
    return true;
}

void AimGuide::choosePower(float p) {
    if (p > 0) restPower = p;
}

bool AimGuide::mayBend() const {
    if (forecast.struck < 1 || !forecast.object.valid()) return false;
    auto& b = GameRecord::get();
    auto o = balls[static_cast<size_t>(forecast.struck)];
    // The coming shot is the break: the struck ball's first motion is scattered.
    if (b.level.numShoot == 0) {
        auto ball = o ? o->get<Ball>() : nullptr;
        return !ball || !ball->firstShoot;
    }
    size_t level = static_cast<size_t>(std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.chance.size()) - 1));
    if (b.levels.chance[level] <= 0) return false;
    // The aim help turns a ball whose run points at a pocket target.
    Vec2 a = forecast.object.from, d = forecast.object.dir;
    float reach = platform::distance(a, forecast.object.to);
    for (int i = 1; i <= 6; ++i) {
        auto t = targets[static_cast<size_t>(i)];
        if (!t) continue;
        auto c = t->get<platform::Collider>();
        float rt = c ? c->radius : 0;
        Vec2 w = t->position().xy() - a;
        float along = platform::dot(w, d);
        if (along < 0 || along > reach + rt + ballRadius) continue;
        if (b.settings.isDiff >= 1 && w.length() > 300.0f) continue;
        if (std::fabs(platform::dot(w, perp(d))) <= rt) return true;
    }
    return false;
}

void AimGuide::refresh() {
    if (!myCue) return;
    Vec2 from = myCue->position().xy();
    Vec2 dir = myCue->right();
    ShotTable table;
    table.blackBall = blackBall;
    table.balls = balls;
    table.cushions = cushions;
    table.holes = holes;
    table.feltHalf = feltHalf;
    if (helpLikely()) table.turn = [this](int ball, Vec2 at, Vec2& v) { return aimHelpTurn(ball, at, v); };
    forecast = forecastShot(table, dir, power > 0 ? power : kDefaultPower);

    // The geometric contact is the fallback (no black ball to copy) and the
    // ghost's exact touching place.
    Vec2 pts[6];
    int index[6];
    int n = 0;
    for (int i = 1; i <= 6; ++i) {
        auto o = balls[static_cast<size_t>(i)];
        if (!o || !o->activeInHierarchy()) continue;
        Vec2 q = o->position().xy();
        if (std::fabs(q.x) > feltHalf.x || std::fabs(q.y) > feltHalf.y) continue;
        pts[n] = q;
        index[n++] = i;
    }
    contact = firstContact(from, dir, ballRadius, feltHalf, pts, n);
    if (contact.ball >= 0) contact.ball = index[contact.ball];
    if (forecast.black.valid()) {
        Vec2 inner{feltHalf.x - ballRadius, feltHalf.y - ballRadius};
        Vec2 end = forecast.black.to;
        // Into a pocket's mouth the ball runs past the felt's edge.
        bool mouth = forecast.black.end == ShotLine::End::Pocket || forecast.black.end == ShotLine::End::Jaw;
        if (!mouth) end = {std::clamp(end.x, -inner.x, inner.x), std::clamp(end.y, -inner.y, inner.y)};
        bool cushion = forecast.black.end == ShotLine::End::Cushion && contact.ball < 0;
        contact.ball = forecast.struck;
        // A bounce inside the step has already turned the ball: the straight
        // run in meets the cushion where the geometry says.
        if (!cushion) contact.distance = std::max(0.0f, platform::dot(end - from, dir));
        contact.ghost = from + dir * contact.distance;
        if (forecast.struck >= 1 && forecast.object.valid()) {
            contact.objectDir = forecast.object.dir;
            Vec2 a = forecast.object.from, b = forecast.object.to;
            Vec2 half{feltHalf.x - kEdgeMargin, feltHalf.y - kEdgeMargin};
            contact.objectEnd = clip(a, b, half) ? b : forecast.object.from;
        } else {
            contact.objectDir = {};
            contact.objectEnd = contact.ghost;
        }
    }
    ruleMayBend = mayBend();
    if (red && red->activeSelf()) draw(red);
    if (white && white->activeSelf()) draw(white);
}

Vec2 AimGuide::holeAt(int pocket) const {
    auto h = pocket >= 1 && pocket <= 6 ? holes[static_cast<size_t>(pocket)] : nullptr;
    return h ? h->position().xy() : Vec2{};
}

float AimGuide::holeRadius(int pocket) const {
    auto h = pocket >= 1 && pocket <= 6 ? holes[static_cast<size_t>(pocket)] : nullptr;
    auto c = h ? h->get<platform::Collider>() : nullptr;
    return c ? c->radius : 0;
}

int AimGuide::litPocket() const {
    return contact.ball >= 1 && forecast.object.end == ShotLine::End::Pocket ? forecast.object.pocket : 0;
}

int AimGuide::scratchPocket() const {
    if (forecast.black.end == ShotLine::End::Pocket) return forecast.black.pocket;
    if (contact.ball >= 1 && forecast.blackAfter.end == ShotLine::End::Pocket) return forecast.blackAfter.pocket;
    return 0;
}

bool AimGuide::ghostShown() const {
    return contact.distance > ballRadius && forecast.black.end != ShotLine::End::Pocket &&
           forecast.black.end != ShotLine::End::Jaw;
}

bool AimGuide::handleShown() const {
    // No room for a ghost ball: against a cushion or a white ball.
    return myCue && contact.distance <= ballRadius;
}

bool AimGuide::handleBehind() const {
    Vec2 dir = myCue ? myCue->right() : Vec2{0, 1};
    Vec2 ahead = (myCue ? myCue->position().xy() : Vec2{}) + dir * kHandleReach;
    // Ahead into the cushion it would stand off the table: then on the cue's side.
    return std::fabs(ahead.x) > feltHalf.x - ballRadius || std::fabs(ahead.y) > feltHalf.y - ballRadius;
}

Vec2 AimGuide::handleAt() const {
    Vec2 dir = myCue ? myCue->right() : Vec2{0, 1};
    Vec2 from = myCue ? myCue->position().xy() : Vec2{};
    return from + dir * (handleBehind() ? -kHandleReach : kHandleReach);
}

void AimGuide::draw(platform::GameObject* group) {
    Vec2 cuePos = myCue->position().xy();
    Vec2 cueDir = myCue->right();
    float cueAngle = myCue->angle();
    const Vec2 felt{feltHalf.x - kEdgeMargin, feltHalf.y - kEdgeMargin};
    // A line into a pocket's mouth may run past the felt's edge, to the hole.
    const Vec2 mouth{feltHalf.x + kMouthMargin, feltHalf.y + kMouthMargin};
    // Places a line sprite between two world points, in the guide's frame
    // (which turns with the cue), clipped to the rectangle `half`.
    auto line = [&](platform::GameObject* o, Vec2 a, Vec2 b, Vec2 half) {
        if (!o) return;
        bool on = clip(a, b, half);
        float len = on ? platform::distance(a, b) : 0;
        o->setActive(len > 1);
        if (len <= 1) return;
        Vec2 mid = (a + b) * 0.5f - cuePos;
        o->setLocalPosition(Vec3{platform::dot(mid, cueDir), platform::dot(mid, perp(cueDir)), 0});
        Vec2 d = b - a;
        o->setLocalAngle(std::atan2(d.y, d.x) * 57.295776f - cueAngle);
        if (auto r = o->get<platform::Rect>()) r->width = len;
    };
    // Puts a mark at a world point, turned to a world angle.
    auto mark = [&](platform::GameObject* o, bool on, Vec2 at, float worldAngle) {
        if (!o) return;
        o->setActive(on);
        if (!on) return;
        Vec2 w = at - cuePos;
        o->setLocalPosition(Vec3{platform::dot(w, cueDir), platform::dot(w, perp(cueDir)), 0});
        o->setLocalAngle(worldAngle - cueAngle);
    };
    // A run that ends in a pocket goes on to the hole's centre line, into its mouth.
    auto intoHole = [&](Vec2 start, Vec2 end, int pocket) {
        Vec2 d = end - start;
        float len = d.length();
        if (len <= 0) return end;
        Vec2 u = d * (1 / len);
        return end + u * std::clamp(platform::dot(holeAt(pocket) - end, u), 0.0f, ballRadius + 8);
    };
    auto angleOf = [](Vec2 d) { return std::atan2(d.y, d.x) * 57.295776f; };

    Vec2 aimStart = cuePos + cueDir * (ballRadius + 3);
    Vec2 aimEnd = contact.ghost - cueDir * ballRadius;
    bool pocketed = forecast.black.end == ShotLine::End::Pocket;
    bool blackJaw = forecast.black.end == ShotLine::End::Jaw;
    if (pocketed) aimEnd = intoHole(aimStart, contact.ghost, forecast.black.pocket);
    if (blackJaw) aimEnd = contact.ghost;
    if (platform::dot(aimEnd - aimStart, cueDir) <= 0) aimEnd = aimStart;
    Vec2 aimHalf = pocketed || blackJaw ? mouth : felt;
    line(group->findChild("lineShade"), aimStart, aimEnd, aimHalf);
    line(group->findChild("line"), aimStart, aimEnd, aimHalf);
    bool ghostOn = ghostShown();
    if (auto ghost = group->findChild("ghost")) {
        ghost->setActive(ghostOn);
        ghost->setLocalPosition(Vec3{contact.distance, 0, 0});
        ghost->setLocalAngle(0);
    }
    // No ghost ball to take hold of: a handle on the aim line instead.
    mark(group->findChild("grabHandle"), handleShown(), handleAt(), cueAngle);
    mark(group->findChild("blackStop"), blackJaw, aimEnd, cueAngle);

    bool hitsBall = contact.ball >= 0 && forecast.object.valid();
    Vec2 od = contact.objectDir;
    Vec2 objStart = forecast.object.from + od * (ballRadius + 2);
    const int lit = litPocket();
    Vec2 objEnd = contact.objectEnd;
    if (lit) objEnd = intoHole(objStart, forecast.object.to, lit);
    bool objJaw = hitsBall && forecast.object.end == ShotLine::End::Jaw;
    if (objJaw) objEnd = forecast.object.to;
    bool objOn = hitsBall && platform::dot(objEnd - objStart, od) > 1;
    for (const char* name : {"objectShade", "objectLine"}) {
        auto o = group->findChild(name);
        if (!o) continue;
        if (!objOn) {
            o->setActive(false);
            continue;
        }
        line(o, objStart, objEnd, lit || objJaw ? mouth : felt);
    }
    mark(group->findChild("objectStop"), objOn && objJaw, objEnd, angleOf(objEnd - objStart));
    // The scene's colours and widths are the full ones: keep them and fade
    // from them. A faded line stays bright enough to read and goes thinner.
    for (size_t k = 0; k < 2; ++k) {
        auto o = group->findChild(k ? "objectLine" : "objectShade");
        if (!o) continue;
        auto s = o->get<platform::Sprite>();
        auto r = o->get<platform::Rect>();
        if (!s || !r) continue;
        auto& full = group == red ? fullAlphaRed_[k] : fullAlphaWhite_[k];
        auto& width = group == red ? fullWidthRed_[k] : fullWidthWhite_[k];
        if (full < 0) full = s->color.a;
        if (width < 0) width = r->height;
        s->color.a = static_cast<std::uint8_t>(
            std::lround(static_cast<float>(full) * (ruleMayBend ? AimGuide::kBendFade : 1.0f)));
        r->height = width * (ruleMayBend ? AimGuide::kBendThin : 1.0f);
    }

    bool after = hitsBall && forecast.blackAfter.valid() && forecast.blackAfter.end != ShotLine::End::None;
    Vec2 ad = forecast.blackAfter.dir;
    Vec2 afterStart = forecast.blackAfter.from + ad * (ballRadius + 2);
    Vec2 afterEnd = forecast.blackAfter.to;
    bool afterPocket = forecast.blackAfter.end == ShotLine::End::Pocket;
    bool afterJaw = forecast.blackAfter.end == ShotLine::End::Jaw;
    if (afterPocket) afterEnd = intoHole(afterStart, afterEnd, forecast.blackAfter.pocket);
    bool afterOn = after && platform::dot(afterEnd - afterStart, ad) > 1;
    for (const char* name : {"afterShade", "afterLine"}) {
        auto o = group->findChild(name);
        if (!o) continue;
        if (!afterOn) {
            o->setActive(false);
            continue;
        }
        line(o, afterStart, afterEnd, afterPocket || afterJaw ? mouth : felt);
    }
    if (afterOn && afterJaw) mark(group->findChild("blackStop"), true, afterEnd, angleOf(afterEnd - afterStart));

    // The pocket the struck ball drops into lights; the black ball's own drop warns.
    auto ring = [&](const char* name, int pocket) {
        auto o = group->findChild(name);
        mark(o, pocket != 0, holeAt(pocket), 0);
        if (o && pocket)
            if (auto r = o->get<platform::Rect>()) r->width = r->height = 2 * (holeRadius(pocket) + kRingGap);
    };
    const int scratch = scratchPocket();
    ring("pocketRing", scratch && scratch == lit ? 0 : lit);
    ring("scratchRing", scratch);
    if (auto m = group->findChild("scratchMark")) {
        // On the felt beside the pocket, towards the table's middle.
        // Along the table's edge, clear of the aim line that runs into the pocket.
        Vec2 h = holeAt(scratch);
        float sx = h.x > 0 ? -1.0f : 1.0f, sy = h.y > 0 ? -1.0f : (h.y < 0 ? 1.0f : 0.0f);
        Vec2 at = sy != 0 ? h + Vec2{sx * (holeRadius(scratch) + kScratchMarkGap), sy * 26}
                          : h + Vec2{sx * 40, holeRadius(scratch) + kScratchMarkGap};
        mark(m, scratch != 0, at, 0);
    }

    if (auto tick = group->findChild("powerTick")) {
        bool inside = rollShown && rollTick > ballRadius && std::fabs(rollAt.x) <= feltHalf.x - ballRadius &&
                      std::fabs(rollAt.y) <= feltHalf.y - ballRadius;
        // Across the line straight on; where a cushion turned the ball, level across the table.
        Vec2 w = rollAt - cuePos;
        bool straight = std::fabs(platform::dot(w, perp(cueDir))) < 1;
        mark(tick, inside, rollAt, straight ? cueAngle : 90);
    }
}
