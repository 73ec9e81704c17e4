#pragma once
// A small float canvas for the procedural pictures. Shapes are given as
// signed distance functions in pixels (negative inside), which gives every
// edge one pixel of anti-aliasing for free and makes unions, cut-outs and
// rotated shapes one-liners. Internally premultiplied; image() returns
// straight-alpha 0xRRGGBBAA pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/Pictures.h"

namespace art {

struct Vec {
    float x = 0, y = 0;
    friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
    friend Vec operator*(float s, Vec a) { return {a.x * s, a.y * s}; }
};

inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec a) { return std::sqrt(dot(a, a)); }
// Rotation by `radians`; with y pointing down, positive turns clockwise on screen.
inline Vec rotate(Vec p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline Vec polar(float radius, float radians) { return {radius * std::cos(radians), radius * std::sin(radians)}; }

// Straight-alpha colour, channels 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Rgba rgba(std::uint32_t c) {
    return {((c >> 24) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f};
}
constexpr Rgba mix(Rgba p, Rgba q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}
inline Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, c.a * a}; }
inline Rgba scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

namespace sdf {

inline float circle(Vec p, Vec c, float r) { return length(p - c) - r; }
inline float ring(Vec p, Vec c, float r, float halfWidth) { return std::abs(length(p - c) - r) - halfWidth; }
// Box centred at c with half extents `half`, corners rounded by r.
float box(Vec p, Vec c, Vec half, float r);
// Distance to the segment a-b; subtract a half width for a round-capped stroke.
float segment(Vec p, Vec a, Vec b);
// Signed distance to a simple polygon (either winding).
float polygon(Vec p, const std::vector<Vec>& v);
// Distance to the arc of radius r about c from angle a0 sweeping `sweep`
// radians (positive: clockwise on screen); round caps when a half width is taken off.
float arc(Vec p, Vec c, float r, float a0, float sweep);
// Close to the true distance for ellipses that are not too flat.
float ellipse(Vec p, Vec c, Vec radii, float angle);

}  // namespace sdf

// While one lives, canvases made on this thread paint only the pixel rows
// [from, to): a picture can be drawn a band at a time (a slice of start-up
// work), each band's pixels exactly those of the whole picture. The rest of
// the rows stay transparent.
class RowBand {
public:
    RowBand(int from, int to);
    ~RowBand();
    RowBand(const RowBand&) = delete;
    RowBand& operator=(const RowBand&) = delete;

private:
    int from_, to_;
};

class Canvas {
public:
    Canvas(int w, int h);
    // Drawn in w x h units at `scale` pixels a unit: the same picture, sharper.
    Canvas(int w, int h, float scale);
    // The pixels `units` come to at `scale` pixels a unit (each side of a canvas).
    static int pixelsFor(int units, float scale);

    int width() const { return lw_; }
    int height() const { return lh_; }

    // Paints the inside of `dist` (a function of the pixel centre) over what is
    // there, coloured by `shade` (a function of the pixel centre giving Rgba).
    // Only the pixels in [x0, x1) x [y0, y1) are visited.
    template <class Dist, class Shade>
    void paint(const Dist& dist, const Shade& shade, int x0, int y0, int x1, int y1) {
        visit(dist, x0, y0, x1, y1, [&](int x, int y, Vec p, float cover) { blend(x, y, shade(p), cover); });
    }
    template <class Dist, class Shade>
    void paint(const Dist& dist, const Shade& shade) {
        paint(dist, shade, 0, 0, lw_, lh_);
    }
    template <class Dist>
    void fill(const Dist& dist, Rgba colour) {
        paint(dist, [colour](Vec) { return colour; }, 0, 0, lw_, lh_);
    }
    // Makes the inside of `dist` transparent again, by `amount`.
    template <class Dist>
    void erase(const Dist& dist, float amount = 1.0f) {
        visit(dist, 0, 0, lw_, lh_, [&](int x, int y, Vec, float cover) {
            float* q = &px_[4 * (static_cast<std::size_t>(y) * w_ + x)];
            for (int i = 0; i < 4; ++i) q[i] *= 1 - cover * amount;
        });
    }
    // Multiplies the alpha of every pixel (for fading whole frames).
    void fade(float alpha);

    Image image() const;

private:
    // Calls `fn(x, y, centre, coverage)` for every pixel the shape touches;
    // the range is in units, x and y are pixels, the centre is in units.
    template <class Dist, class Fn>
    void visit(const Dist& dist, int ux0, int uy0, int ux1, int uy1, const Fn& fn) {
        int x0 = ux0, y0 = uy0, x1 = ux1, y1 = uy1;
        if (scale_ != 1.0f) {
            x0 = static_cast<int>(std::floor(ux0 * scale_));
            y0 = static_cast<int>(std::floor(uy0 * scale_));
            x1 = static_cast<int>(std::ceil(ux1 * scale_));
            y1 = static_cast<int>(std::ceil(uy1 * scale_));
        }
        clip(x0, y0, x1, y1);
        const float inv = 1.0f / scale_;
        // Distances never overstate (unions, cut-outs and rotations keep that),
        // so a block whose centre is farther from the shape than its half
        // diagonal holds nothing to paint.
        constexpr int kBlock = 8;
        const float reach = kBlock * 0.7072f + 0.5f;
        // Rows outside the band are skipped block by block: the blocks stay
        // those of the whole picture, so each pixel sees the same.
        for (int by = y0; by < y1; by += kBlock) {
            if (by + kBlock <= rowFrom_ || by >= rowTo_) continue;
            for (int bx = x0; bx < x1; bx += kBlock) {
                const int ex = std::min(bx + kBlock, x1), ey = std::min(by + kBlock, y1);
                if (dist(Vec{(bx + ex) * 0.5f * inv, (by + ey) * 0.5f * inv}) * scale_ > reach) continue;
                for (int y = std::max(by, rowFrom_); y < std::min(ey, rowTo_); ++y) {
                    for (int x = bx; x < ex; ++x) {
                        const Vec p{(x + 0.5f) * inv, (y + 0.5f) * inv};
                        const float cover = clamp01(0.5f - dist(p) * scale_);
                        if (cover > 0) fn(x, y, p, cover);
                    }
                }
            }
        }
    }
    void clip(int& x0, int& y0, int& x1, int& y1) const;
    void blend(int x, int y, Rgba c, float cover) {
        const float a = clamp01(c.a * cover);
        float* q = &px_[4 * (static_cast<std::size_t>(y) * w_ + x)];
        q[0] = c.r * a + q[0] * (1 - a);
        q[1] = c.g * a + q[1] * (1 - a);
        q[2] = c.b * a + q[2] * (1 - a);
        q[3] = a + q[3] * (1 - a);
    }

    int w_, h_;      // pixels
    int lw_, lh_;    // units
    float scale_ = 1;
    int rowFrom_, rowTo_;  // the rows painted (RowBand)
    std::vector<float> px_;  // premultiplied r, g, b, a
};

}  // namespace art
