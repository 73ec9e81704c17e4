/*
 * Measures distances to shapes, limits painting to a band of rows, and sets up and reads out
 * canvases. The sdf results become coverage in Canvas, so they must not exceed the true distance,
 * or blocks that hold part of a shape would be skipped. RowBand sets per-thread bounds that a
 * Canvas copies when constructed, so the band must exist first.
 */
#include "art/Canvas.h"

#include <limits>

namespace art {

namespace sdf {

// The box is shrunk by r and the result lowered by r, which rounds the corners. With half {10, 5}
// and r 2, a point 13 to the right of c gives qx 5 and qy -3, so 5 - 2 = 3.
float box(Vec p, Vec c, Vec half, float r) {
    const float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
    const float outside = length(Vec{std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float segment(Vec p, Vec a, Vec b) {
    const Vec pa = p - a, ba = b - a;
    const float l2 = dot(ba, ba);
    const float h = l2 > 0 ? clamp01(dot(pa, ba) / l2) : 0.0f;
    return length(pa - ba * h);
}

float polygon(Vec p, const std::vector<Vec>& v) {
    if (v.size() < 3) return 1e9f;
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i], w = p - v[i];
        const Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        // Each edge that a horizontal ray from p crosses flips the sign, so an odd count means
        // inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float arc(Vec p, Vec c, float r, float a0, float sweep) {
    const Vec q = p - c;
    if (sweep < 0) {
        a0 += sweep;
        sweep = -sweep;
    }
    constexpr float kTwoPi = 6.2831853f;
    float rel = std::atan2(q.y, q.x) - a0;
    // Wraps the angle into one turn: from 3 to -3 is -6, which becomes about 0.283.
    rel -= kTwoPi * std::floor(rel / kTwoPi);
    if (rel <= sweep) return std::abs(length(q) - r);
    const Vec e0 = c + polar(r, a0), e1 = c + polar(r, a0 + sweep);
    return std::min(length(p - e0), length(p - e1));
}

float ellipse(Vec p, Vec c, Vec radii, float angle) {
    const Vec q = rotate(p - c, -angle);
    const float k = length(Vec{q.x / radii.x, q.y / radii.y});
    // k is 1 on the edge. With radii 10 and 4, q at {20, 0} gives 4 where the true distance is 10.
    return (k - 1.0f) * std::min(radii.x, radii.y);
}

}  // namespace sdf

namespace {
// The band of rows new canvases paint: all of them unless a RowBand says so.
thread_local int bandFrom = 0;
thread_local int bandTo = std::numeric_limits<int>::max();
}  // namespace

// Keeps the previous band for the destructor to restore. A nested band replaces the outer one and
// is not intersected with it.
RowBand::RowBand(int from, int to) : from_(bandFrom), to_(bandTo) {
    bandFrom = from;
    bandTo = to;
}

RowBand::~RowBand() {
    bandFrom = from_;
    bandTo = to_;
}

Canvas::Canvas(int w, int h) : Canvas(w, h, 1.0f) {}

int Canvas::pixelsFor(int units, float scale) {
    return std::max(1, static_cast<int>(std::lround(std::max(1, units) * std::max(scale, 0.01f))));
}

Canvas::Canvas(int w, int h, float scale)
    : w_(pixelsFor(w, scale)),
      h_(pixelsFor(h, scale)),
      lw_(std::max(1, w)),
      lh_(std::max(1, h)),
      scale_(std::max(scale, 0.01f)),
      rowFrom_(bandFrom),
      rowTo_(bandTo),
      px_(4 * static_cast<std::size_t>(w_) * h_, 0.0f) {}

void Canvas::clip(int& x0, int& y0, int& x1, int& y1) const {
    x0 = std::clamp(x0, 0, w_);
    x1 = std::clamp(x1, 0, w_);
    y0 = std::clamp(y0, 0, h_);
    y1 = std::clamp(y1, 0, h_);
}

void Canvas::fade(float alpha) {
    const float k = clamp01(alpha);
    for (float& v : px_) v *= k;
}

Image Canvas::image() const {
    Image out;
    out.w = w_;
    out.h = h_;
    out.rgba.resize(static_cast<std::size_t>(w_) * h_);
    auto byte = [](float v) { return static_cast<std::uint32_t>(clamp01(v) * 255.0f + 0.5f); };
    for (std::size_t i = 0; i < out.rgba.size(); ++i) {
        const float* q = &px_[4 * i];
        const float a = q[3];
        // Alpha this low would round to 0, and leaving early also avoids a division by zero.
        if (a <= 0.5f / 255.0f) {
            out.rgba[i] = 0;
            continue;
        }
        const float inv = 1.0f / a;
        out.rgba[i] = byte(q[0] * inv) << 24 | byte(q[1] * inv) << 16 | byte(q[2] * inv) << 8 | byte(a);
    }
    return out;
}

}  // namespace art
