/*
 * Maps the progress of a tween to an eased share of its way. apply() picks the curve and pins both
 * ends, so a tween starts and lands exactly.
 */
#pragma once
// The four tween curves. Pure functions of t in [0, 1], each 0 at 0 and 1 at 1.
#include <cmath>

namespace platform {

enum class Ease { Linear, OutCubic, InCubic, OutExpo, OutBounce };

namespace easing {

inline float linear(float t) { return t; }
inline float outCubic(float t) { float u = 1 - t; return 1 - u * u * u; }
inline float inCubic(float t) { return t * t * t; }
// Just below 1 the formula gives only about 0.999, hence the fixed 1 at the end.
inline float outExpo(float t) { return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10.0f * t); }
inline float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    // Each piece is a parabola that touches 1 where it meets the next. The first gets there at t =
    // 1 / 2.75, about 0.364; the second dips to 0.75 at about 0.545.
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

inline float apply(Ease e, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return linear(t);
        case Ease::OutCubic: return outCubic(t);
        case Ease::InCubic: return inCubic(t);
        case Ease::OutExpo: return outExpo(t);
        case Ease::OutBounce: return outBounce(t);
    }
    return t;
}

}  // namespace easing
}  // namespace platform
