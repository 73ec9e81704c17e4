#include "table/AimGuide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/GameRecord.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

using platform::Vec2;
using platform::Vec3;

using platform::show;

namespace {
constexpr int kTargetLevel = 2;
// The white ball's line: longer for a full hit, shorter for a thin cut.
constexpr float kObjectLineMin = 40, kObjectLineMax = 150;

float objectLineLength(Vec2 objectDir, Vec2 cueDir) {
    float cut = std::max(0.0f, platform::dot(objectDir, cueDir));
    return kObjectLineMin + (kObjectLineMax - kObjectLineMin) * cut;
}

// A segment along local +x of the guide from a to b (local units).
void segment(platform::GameObject* o, float a, float b) {
    if (!o) return;
    float len = std::max(0.0f, b - a);
    o->setActive(len > 1);
    o->setLocalPosition(Vec3{(a + b) * 0.5f, 0, 0});
    if (auto r = o->get<platform::Rect>()) r->width = len;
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
    bool target = b.numLevel >= 0 && static_cast<size_t>(b.numLevel) < b.gameType.size() &&
                  b.gameType[static_cast<size_t>(b.numLevel)] == kTargetLevel;
    show(red, target);
    show(white, !target);
    show(tableColor, !target);
    lastAngle_ = 1e9f;  // the newly shown set is drawn at once
}

void AimGuide::update() {
    if (!myCue || !myCue->activeInHierarchy()) return;
    Vec2 from = myCue->position().xy();
    float angle = myCue->angle();
    Vec2 pts[6];
    int index[6];
    int n = 0;
    for (int i = 1; i <= 6; ++i) {
        auto o = balls[static_cast<size_t>(i)];
        if (!o || !o->activeInHierarchy()) continue;
        Vec2 p = o->position().xy();
        // Pocketed balls wait off the felt.
        if (std::fabs(p.x) > feltHalf.x || std::fabs(p.y) > feltHalf.y) continue;
        pts[n] = p;
        index[n++] = i;
    }
    // Only a turn, a new place or balls that moved redraw it.
    bool same = from == lastFrom_ && angle == lastAngle_ && n == lastCount_;
    for (int i = 0; same && i < n; ++i) same = pts[i] == lastBalls_[static_cast<size_t>(i)];
    if (same) return;
    lastFrom_ = from;
    lastAngle_ = angle;
    lastCount_ = n;
    for (int i = 0; i < n; ++i) lastBalls_[static_cast<size_t>(i)] = pts[i];
    contact = firstContact(from, myCue->right(), ballRadius, feltHalf, pts, n);
    if (contact.ball >= 0) contact.ball = index[contact.ball];
    if (red && red->activeSelf()) draw(red);
    if (white && white->activeSelf()) draw(white);
}

void AimGuide::draw(platform::GameObject* group) {
    float start = ballRadius + 3, end = contact.distance - ballRadius;
    segment(group->findChild("lineShade"), start, end);
    segment(group->findChild("line"), start, end);
    if (auto ghost = group->findChild("ghost")) {
        ghost->setActive(contact.distance > ballRadius);
        ghost->setLocalPosition(Vec3{contact.distance, 0, 0});
    }
    auto objLine = group->findChild("objectLine");
    auto objShade = group->findChild("objectShade");
    bool hitsBall = contact.ball >= 0;
    for (auto o : {objLine, objShade}) {
        if (!o) continue;
        o->setActive(hitsBall);
        if (!hitsBall) continue;
        // Placed in the guide's frame, which turns with the cue.
        Vec2 d = contact.objectDir;
        Vec2 cueDir = myCue->right();
        float len = objectLineLength(d, cueDir);
        Vec2 centreWorld = contact.ghost + d * (2 * ballRadius + 4 + len * 0.5f) - myCue->position().xy();
        // Into the cue's frame: rotate by minus the cue's angle.
        Vec2 local{platform::dot(centreWorld, cueDir), platform::dot(centreWorld, Vec2{-cueDir.y, cueDir.x})};
        o->setLocalPosition(Vec3{local.x, local.y, 0});
        float rel = std::atan2(platform::dot(d, Vec2{-cueDir.y, cueDir.x}), platform::dot(d, cueDir)) * 57.295776f;
        o->setLocalAngle(rel);
        if (auto r = o->get<platform::Rect>()) r->width = len;
    }
}
