/*
 * Scores each pairing of a white ball with a pocket by distance and cut angle, and returns the
 * cheapest one whose two paths are clear. When none qualifies, it aims straight at the nearest
 * white ball.
 */
#include "app/AutoAim.h"

#include <algorithm>
#include <cmath>

namespace app {

using platform::Vec2;

namespace {
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = platform::dot(ab, ab);
    // Clamping keeps the nearest point between a and b; when they coincide, t is 0 and the
    // distance is to a.
    float t = len2 > 0 ? std::clamp(platform::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return platform::distance(p, a + ab * t);
}
float angleOf(Vec2 d) { return std::atan2(d.y, d.x) * platform::kRadToDeg; }
}  // namespace

bool pathClear(Vec2 a, Vec2 b, const std::vector<Vec2>& others, float r, int ignore) {
    for (size_t i = 0; i < others.size(); ++i) {
        if (static_cast<int>(i) == ignore) continue;
        if (segmentDistance(others[i], a, b) < 2 * r) return false;
    }
    return true;
}

AimShot chooseShot(const AimTable& t) {
    AimShot best;
    float bestScore = 1e30f;
    const float r = t.ballRadius;
    for (size_t i = 0; i < t.whites.size(); ++i) {
        Vec2 ball = t.whites[i];
        for (size_t k = 0; k < t.pockets.size(); ++k) {
            Vec2 toPocket = t.pockets[k] - ball;
            Vec2 dir = toPocket.normalized();
            // The black ball must touch the white one here to send it along dir.
            Vec2 ghost = ball - dir * (2 * r);
            Vec2 cueDir = (ghost - t.black).normalized();
            // Rounding can push the dot product just past 1, where acos would give NaN.
            float cut = std::acos(std::clamp(platform::dot(cueDir, dir), -1.0f, 1.0f));
            if (cut > 1.2f) continue;  // thinner than about 70 degrees: not a shot
            if (!pathClear(t.black, ghost, t.whites, r, static_cast<int>(i))) continue;
            if (!pathClear(ball, t.pockets[k], t.whites, r, static_cast<int>(i))) continue;
            float travel = platform::distance(t.black, ghost) + toPocket.length();
            // The cut makes distance dearer: 500 units at 0.4 radians cost 500 * 1.4 = 700, so a
            // straight shot of 600 wins.
            float score = travel * (1 + 2.5f * cut * cut);
            if (score < bestScore) {
                bestScore = score;
                best = {angleOf(cueDir), travel, static_cast<int>(i), static_cast<int>(k), true};
            }
        }
    }
    if (best.ball >= 0 || t.whites.empty()) return best;
    // Nothing clean: hit the nearest white ball full, which at least is no foul.
    size_t near = 0;
    for (size_t i = 1; i < t.whites.size(); ++i)
        if (platform::distance(t.whites[i], t.black) < platform::distance(t.whites[near], t.black)) near = i;
    Vec2 d = t.whites[near] - t.black;
    best.angleDeg = angleOf(d);
    // pocket stays -1 and clear stays false, which tells the caller that there is no pocket to aim
    // for.
    best.travel = d.length() + 200;
    best.ball = static_cast<int>(near);
    return best;
}

}  // namespace app
