/*
 * Draws balls, cues, surface tiles, icons, animation frames and help pages point by point from
 * distance functions, with no image files. A shape is a function that is negative inside its
 * outline; it goes to a Canvas with one colour (fill), a colour per point (paint) or as a cut-out
 * (erase). The functions that take a pixel size clamp it first, then lay shapes down from back to
 * front and return the canvas's image; animations use a new canvas for each frame. Shared painters
 * for balls, cues, shadows, arrows and glows serve both the table pieces and the help pages.
 * Nothing changes between calls except constants and one grain tile, built on first use.
 */
#include "art/Pictures.h"

#include <algorithm>
#include <cmath>

#include "art/Canvas.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
// Bounds the memory and time one picture can take: at most 512 x 512 = 262,144 pixels. Help pages
// do not pass through this limit; their scale sets their size.
constexpr int kMaxSide = 512;

// Zero and negative sizes become 1, so the divisions by size further down have a divisor above
// zero.
int side(int v) { return std::clamp(v, 1, kMaxSide); }
// Round pictures are 2 * radius square, so the radius keeps to half a side.
int radiusOf(int r) { return std::clamp(r, 1, kMaxSide / 2); }

// --- noise ------------------------------------------------------------------

float hash01(int x, int y, std::uint32_t seed) {
    // The casts to unsigned make negative coordinates and large products wrap round, where signed
    // overflow would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      seed * 0xcb1ab31fu;
    // The shifts carry high bits down and the multiplication carries low bits up, so that
    // neighbouring cells get unrelated values.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Keeps 24 bits because a float holds integers of that size exactly. The result is at least 0
    // and stays below 1: the largest is 16777215 / 16777216.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Value noise on a lattice that repeats every `px` x `py` cells, so tiles built
// from it have no seams.
float periodicNoise(float x, float y, int px, int py, std::uint32_t seed) {
    // Uses floor and not a plain cast, which rounds towards zero: x = -0.25 must give cell -1 with
    // fraction 0.75, not cell 0 with a negative fraction.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // Smoothstep weights have zero slope at both ends, so no crease shows where two cells meet. A
    // fraction of 0.25 becomes 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // Adding px and taking the remainder again handles negative cells: for px = 8, cell -1 gives
    // -1, then 7. Both periods must be above zero.
    auto at = [&](int i, int j) { return hash01(((i % px) + px) % px, ((j % py) + py) % py, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    // Bilinear blend of the four corners, multiplied out. With sx = sy = 1 the terms cancel down
    // to d, the far corner.
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Felt brightness factor around 1 for a point of a tile `size` pixels wide.
float feltGrain(float x, float y, int size) {
    // The number of cells across the tile must equal the period passed: at x = size the coordinate
    // is 8, which wraps to cell 0 and meets the left edge. The same holds for the 32 cells of the
    // finer layer.
    const float coarse = periodicNoise(x * 8 / size, y * 8 / size, 8, 8, 1);
    const float fine = periodicNoise(x * 32 / size, y * 32 / size, 32, 32, 2);
    const float grain = hash01(static_cast<int>(x) % size, static_cast<int>(y) % size, 3);
    // Each layer is centred on zero before it is weighted, so the mean brightness stays near 1.
    // The largest swing is 0.025 + 0.0175 + 0.015, which keeps the factor between 0.9425 and
    // 1.0575.
    return 1.0f + 0.05f * (coarse - 0.5f) + 0.035f * (fine - 0.5f) + 0.03f * (grain - 0.5f);
}

// The same grain for large panels, looked up from one 128-pixel tile.
float feltGrainTiled(Vec p) {
    constexpr int kTile = 128;
    // Filled once, on the first call, and only read afterwards. A lookup replaces two noise
    // evaluations and a hash for each point of a panel.
    static const std::vector<float> tile = [] {
        std::vector<float> t(kTile * kTile);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) t[y * kTile + x] = feltGrain(x + 0.5f, y + 0.5f, kTile);
        }
        return t;
    }();
    // The mask stands in for a remainder and needs kTile to be a power of two: 130 & 127 is 2, and
    // -1 & 127 is 127, so negative coordinates stay inside the tile as well.
    const int x = static_cast<int>(p.x) & (kTile - 1), y = static_cast<int>(p.y) & (kTile - 1);
    return tile[y * kTile + x];
}

// --- shared painters ----------------------------------------------------------

struct Vec3 {
    float x, y, z;
};
// The vector must not be zero, as its length is the divisor. The callers pass fixed light
// directions.
Vec3 normalized(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// Treats the disc as a sphere seen from above: each point's offset from the centre gives the
// surface normal, which is then lit. `light` dims the finished colour, highlight included, while
// `alpha` multiplies the opacity of `base`.
void paintBall(Canvas& c, Vec centre, float r, Rgba base, float light = 1.0f, float alpha = 1.0f) {
    // The radius is a divisor below, so a ball this small is skipped.
    if (r <= 0.1f) return;
    // Light from the upper left and a little in front, as everywhere on the table.
    static const Vec3 kLight = normalized({-0.42f, -0.58f, 0.70f});
    // The direction halfway between the light and the viewer, who looks along z. The highlight
    // peaks where the surface faces this way (Blinn-Phong shading).
    static const Vec3 kHalf = normalized({kLight.x, kLight.y, kLight.z + 1.0f});
    auto shade = [=](Vec p) {
        const float dx = (p.x - centre.x) / r, dy = (p.y - centre.y) / r;
        // Points on the softened rim can lie just outside the circle, where the root's argument
        // would be negative; max keeps them at z = 0.
        const float z = std::sqrt(std::max(0.0f, 1.0f - dx * dx - dy * dy));
        const float diffuse = std::max(0.0f, dx * kLight.x + dy * kLight.y + z * kLight.z);
        const float nh = std::max(0.0f, dx * kHalf.x + dy * kHalf.y + z * kHalf.z);
        // Two lobes: the power of 60 makes a small sharp spot, the power of 6 a wide faint sheen.
        // At nh = 0.95 the spot has already dropped to about 0.04, while the sheen still gives
        // about 0.07.
        const float gloss = 0.85f * std::pow(nh, 60.0f) + 0.10f * std::pow(nh, 6.0f);
        const float k = 0.4f + 0.6f * diffuse;
        // The felt below bounces a little green into the lower rim.
        const float bounce = 0.12f * std::max(0.0f, dy) * (1.0f - z);
        Rgba out{base.r * k + 0.2f * bounce, base.g * k + 0.55f * bounce, base.b * k + 0.35f * bounce, alpha * base.a};
        // The gloss is added equally to the three channels after the base colour is shaded, so the
        // highlight is white even on a black ball.
        out.r = (out.r + gloss) * light;
        out.g = (out.g + gloss) * light;
        out.b = (out.b + gloss) * light;
        return out;
    };
    // Limits the work to the ball's surroundings. The 2-pixel margin leaves room for the softened
    // edge and for the rounding of the casts.
    const int x0 = static_cast<int>(centre.x - r - 2), y0 = static_cast<int>(centre.y - r - 2);
    c.paint([=](Vec p) { return sdf::circle(p, centre, r); }, shade, x0, y0, static_cast<int>(centre.x + r + 2),
            static_cast<int>(centre.y + r + 2));
}

// The cue in its own frame: x from 0 (butt) to `len` (tip), y across its axis.
struct CueShape {
    // rb is the radius at the butt and rt the radius at the tip, the latter at least 1.2. A
    // thickness of 12 gives rb = 5.4 and rt = 3.12. The constructor uses `len`, `rb` and `rt` to
    // build `body`, so they must be declared before it.
    float len, rb, rt;
    std::vector<Vec> body;

    CueShape(float length, float thickness) : len(length), rb(thickness / 2 - 0.6f), rt(std::max(1.2f, thickness * 0.26f)) {
        const float in = 0.8f;  // rounded by this much
        // A tapering four-sided body, drawn in by 0.8 because dist() grows it by the same amount;
        // that rounds the corners without widening the cue. At a thickness of 3, rb - in is still
        // 0.1, so the sides do not cross.
        body = {{in, -rb + in}, {len - rt - 0.5f, -rt + in}, {len - rt - 0.5f, rt - in}, {in, rb - in}};
    }
    float radiusAt(float x) const { return rb + (rt - rb) * clamp01(x / len); }
    float dist(Vec q) const {
        // Joins the body with a round tip. The circle's centre is at len - rt - 0.5, so the tip
        // ends half a pixel before `len` and its soft edge has room.
        return std::min(sdf::polygon(q, body) - 0.8f, sdf::circle(q, {len - rt - 0.5f, 0}, rt));
    }
    // Picks the material by position along the cue, then shades it as a cylinder. The tests run
    // from butt to tip and their order matters: the silver band from 0.195 to 0.203 must come
    // before the ebony test, which would otherwise claim it up to 0.2.
    Rgba shade(Vec q) const {
        const float u = q.x / len;
        // Position across the cue, from -1 to 1 at the edges whatever the taper. It is clamped
        // because points on the soft edge fall slightly outside.
        const float n = std::clamp(q.y / radiusAt(q.x), -1.0f, 1.0f);
        Rgba m;
        const Rgba ebony = rgba(0x2B1B13FF), maple = rgba(0xE2BF8AFF), silver = rgba(0xC4CAD2FF);
        if (u < 0.025f) {
            m = rgba(0x151515FF);  // rubber bumper
        } else if (u < 0.032f || (u > 0.195f && u < 0.203f)) {
            m = silver;
        } else if (u < 0.2f) {
            m = ebony;
        } else if (u < 0.40f) {
            // The forearm: maple with ebony points reaching towards the tip.
            const float reach = 1.0f - (u - 0.2f) / 0.15f, r = radiusAt(q.x);
            // Positive values are ebony: `inner` is a point along the axis, `outer` a pair along
            // the edges. `reach` falls from 1 at u = 0.2 to 0 at u = 0.35; halfway, ebony covers
            // |n| below 0.21 and above 0.81. Multiplying by r turns the result into pixels, so
            // adding 0.5 gives an edge one pixel soft.
            const float inner = (0.42f * reach - std::abs(n)) * r, outer = (std::abs(n) - 1.0f + 0.38f * reach) * r;
            m = mix(maple, ebony, clamp01(std::max(inner, outer) + 0.5f));
        } else if (u < 0.412f) {
            m = std::abs(u - 0.406f) < 0.0025f ? rgba(0x6B6F75FF) : rgba(0xE9E4D8FF);  // joint
        } else if (q.x < len - 2.6f * rt - 4) {
            // From here on the limits are measured back from the tip in units of rt, so ferrule
            // and tip keep their proportions on cues of different lengths. For length 250 and
            // thickness 12 the ferrule runs from about 237.9 to 245.4.
            m = mix(maple, rgba(0xEFD9B2FF), (u - 0.412f) / 0.55f);
            // Straight grain along the shaft.
            m = scaled(m, 1.0f + 0.05f * (periodicNoise(q.x / 40, n * 6 + 7, 64, 64, 9) - 0.5f));
        } else if (q.x < len - rt - 1.5f) {
            m = rgba(0xF3F0E9FF);  // ferrule
        } else {
            m = rgba(0x3F72AAFF);  // chalked tip
        }
        // Height of the round surface at n. The light is fixed in the cue's own frame, with the
        // side of negative n brighter, so the shading turns with the cue.
        const float z = std::sqrt(std::max(0.0f, 1.0f - n * n));
        const float k = std::clamp(0.42f + 0.7f * (0.78f * z - 0.42f * n), 0.2f, 1.15f);
        // A glossy line along the cue, brightest at n = -0.45 and gone about 0.42 to either side
        // of it.
        const float streak = 0.32f * std::pow(std::max(0.0f, 1.0f - std::abs(n + 0.45f) * 2.4f), 2.0f);
        return {m.r * k + streak, m.g * k + streak, m.b * k + streak, m.a};
    }
};

// A cue whose tip is at `tip`, pointing along `angle` (butt behind it).
void paintCue(Canvas& c, Vec tip, float angle, float len, float thickness, float alpha = 1.0f) {
    const CueShape cue(len, thickness);
    // Turns a canvas point into the cue's frame: rotated back about the tip, then moved so that
    // the tip is at x = len and the butt at x = 0.
    auto local = [=](Vec p) {
        const Vec q = rotate(p - tip, -angle);
        return Vec{q.x + len, q.y};
    };
    const Vec butt = tip - polar(len, angle);
    // The box spans both ends with a full thickness to spare, which covers the half-thickness to
    // each side at any angle.
    const int x0 = static_cast<int>(std::min(tip.x, butt.x) - thickness), x1 = static_cast<int>(std::max(tip.x, butt.x) + thickness);
    const int y0 = static_cast<int>(std::min(tip.y, butt.y) - thickness), y1 = static_cast<int>(std::max(tip.y, butt.y) + thickness);
    c.paint([&](Vec p) { return cue.dist(local(p)); }, [&](Vec p) { return withAlpha(cue.shade(local(p)), alpha); }, x0,
            y0, x1, y1);
}

// A soft shadow: a blurred disc.
void paintShadow(Canvas& c, Vec centre, float r, float blur, float alpha) {
    // The disc is drawn out to r + blur, where the shadow has already faded to nothing, so no hard
    // edge shows. With r = 20 and blur = 4 it is full up to 16, half at 20 and gone at 24.
    c.paint([=](Vec p) { return sdf::circle(p, centre, r + blur); },
            [=](Vec p) {
                const float d = length(p - centre);
                return Rgba{0, 0, 0, alpha * (1.0f - smoothstep(r - blur, r + blur, d))};
            },
            static_cast<int>(centre.x - r - blur - 2), static_cast<int>(centre.y - r - blur - 2),
            static_cast<int>(centre.x + r + blur + 2), static_cast<int>(centre.y + r + blur + 2));
}

// A fingertip on the glass: a soft white disc with a halo.
void paintFinger(Canvas& c, Vec at, float r, float alpha = 1.0f) {
    paintShadow(c, at + Vec{2, 4}, r, 6, 0.25f * alpha);
    // Puts the opacity into the low byte of an RRGGBBAA colour: alpha 0.85 gives 199. Alpha should
    // stay within 0 to 1, as a larger product can outgrow the byte.
    c.fill([=](Vec p) { return sdf::circle(p, at, r); }, rgba(0xFFFFFF00 | static_cast<std::uint32_t>(235 * alpha)));
    c.fill([=](Vec p) { return sdf::ring(p, at, r + 7, 2.0f); }, withAlpha(rgba(0xFFFFFFFF), 0.45f * alpha));
}

// Two rings outside the finger's halo, the outer one at half the strength. For r = 22 the halo is
// at 29 and the rings are at 47 and 60.
void paintTapRipples(Canvas& c, Vec at, float r) {
    for (int i = 1; i <= 2; ++i) {
        c.fill([=](Vec p) { return sdf::ring(p, at, r + 12.0f + 13.0f * i, 1.6f); },
               withAlpha(rgba(0xFFFFFFFF), 0.5f / i));
    }
}

// A triangle with its point at base + dir * len. `dir` must have length 1, or both the length and
// the width of the head change with it.
std::vector<Vec> arrowHead(Vec base, Vec dir, float len, float halfWidth) {
    const Vec n{-dir.y, dir.x};
    return {base + n * halfWidth, base + dir * len, base - n * halfWidth};
}

// A stroked arc ending in an arrow head; positive sweep turns clockwise on screen.
void paintArcArrow(Canvas& c, Vec centre, float r, float a0, float sweep, float halfWidth, Rgba colour) {
    const float headLen = halfWidth * 4.2f;
    const float dir = sweep >= 0 ? 1.0f : -1.0f;
    // Ends the stroke 0.45 of a head length early, so the head covers the join. With halfWidth 3.2
    // and r = 74 that takes about 4.7 degrees off. The sweep must be larger than this cut, or the
    // stroke would run the other way.
    const float bodySweep = sweep - dir * headLen * 0.45f / r;
    const float end = a0 + bodySweep;
    const Vec base = centre + polar(r, end);
    // The direction of travel on the circle at that angle, reversed for a negative sweep so the
    // head points onwards.
    const Vec tangent = Vec{-std::sin(end), std::cos(end)} * dir;
    const auto head = arrowHead(base, tangent, headLen, halfWidth * 2.6f);
    c.fill([=, &head](Vec p) {
        return std::min(sdf::arc(p, centre, r, a0, bodySweep) - halfWidth, sdf::polygon(p, head) - 0.8f);
    }, colour);
}

// A straight arrow from a to b (head at b, and at a too when `both`).
void paintLineArrow(Canvas& c, Vec a, Vec b, float halfWidth, Rgba colour, bool both = false) {
    // The two ends must differ, since their distance is the divisor.
    const Vec d = (b - a) * (1.0f / length(b - a));
    const float headLen = halfWidth * 4.2f;
    // The stroke stops short of the head's point; otherwise its round end, wider than the point,
    // would show around it.
    const Vec from = both ? a + d * (headLen * 0.6f) : a, to = b - d * (headLen * 0.6f);
    const auto headB = arrowHead(to, d, headLen * 0.6f + 0.1f, halfWidth * 2.6f);
    const auto headA = arrowHead(from, d * -1.0f, headLen * 0.6f + 0.1f, halfWidth * 2.6f);
    c.fill([=, &headA, &headB](Vec p) {
        float dist = std::min(sdf::segment(p, from, to) - halfWidth, sdf::polygon(p, headB) - 0.8f);
        if (both) dist = std::min(dist, sdf::polygon(p, headA) - 0.8f);
        return dist;
    }, colour);
}

// Radial glow, strongest in the middle: a soft halo, or a flash that stays
// bright until near its edge.
void paintGlow(Canvas& c, Vec centre, float r, Rgba colour, float alpha, bool flash = false) {
    // The falloff reaches zero at r, so the disc's edge does not show. Halfway out, the halo has a
    // quarter of its strength and the flash still has three quarters.
    c.paint([=](Vec p) { return sdf::circle(p, centre, r); },
            [=](Vec p) {
                const float t = 1.0f - clamp01(length(p - centre) / r);
                return withAlpha(colour, alpha * (flash ? t * (2 - t) : t * t));
            });
}

// Alternates outer and inner corners, 2 * points in all. The first points straight up, because y
// grows downwards and the angles start at -90 degrees; for five points the corners are 36 degrees
// apart.
std::vector<Vec> starPolygon(Vec centre, float outer, float inner, int points, float rotation) {
    std::vector<Vec> v;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = rotation - kPi / 2 + i * kPi / points;
        v.push_back(centre + polar(i % 2 ? inner : outer, a));
    }
    return v;
}

// Cubic ease-out: fast at first, then settling. At t = 0.5 the movement is already 0.875 done.
float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }

}  // namespace

// --- table pieces ------------------------------------------------------------------

Image ball(int radius, uint32_t color) {
    radius = radiusOf(radius);
    Canvas c(2 * radius, 2 * radius);
    // Half a pixel less than the picture's half side, so the soft edge is not cut off at the
    // border. The other round pieces do the same.
    paintBall(c, {static_cast<float>(radius), static_cast<float>(radius)}, radius - 0.5f, rgba(color));
    return c.image();
}

Image circle(int radius, uint32_t color) {
    radius = radiusOf(radius);
    Canvas c(2 * radius, 2 * radius);
    const Vec o{static_cast<float>(radius), static_cast<float>(radius)};
    c.fill([=](Vec p) { return sdf::circle(p, o, radius - 0.5f); }, rgba(color));
    return c.image();
}

Image ring(int radius, int thickness, uint32_t color) {
    radius = radiusOf(radius);
    // The thickness is kept between 1 and the radius. Radius 20 and thickness 4 give a centre line
    // at 17.5 and a band from 15.5 to 19.5, which leaves the outer edge the same half pixel as a
    // full disc.
    const float half = std::clamp(thickness, 1, radius) / 2.0f;
    Canvas c(2 * radius, 2 * radius);
    const Vec o{static_cast<float>(radius), static_cast<float>(radius)};
    c.fill([=](Vec p) { return sdf::ring(p, o, radius - 0.5f - half, half); }, rgba(color));
    return c.image();
}

// Tells callers what side a requested size will really get, by the same clamp the square pictures
// use.
int pictureSide(int v) { return side(v); }

Image roundedRect(int w, int h, int radius, uint32_t color) {
    w = side(w);
    h = side(h);
    // Corners cannot exceed half the shorter side: a 100 x 40 box asked for radius 30 gets 20 and
    // becomes a pill.
    const float r = std::clamp(static_cast<float>(radius), 0.0f, std::min(w, h) / 2.0f);
    Canvas c(w, h);
    c.fill([=](Vec p) { return sdf::box(p, {w / 2.0f, h / 2.0f}, {w / 2.0f, h / 2.0f}, r); }, rgba(color));
    return c.image();
}

Image star(int radius, int points, uint32_t color) {
    radius = radiusOf(radius);
    points = std::clamp(points, 3, 24);
    Canvas c(2 * radius, 2 * radius);
    const Vec o{static_cast<float>(radius), static_cast<float>(radius)};
    // The corners sit 2 pixels inside the border; the fill adds 1 back as rounding, which leaves 1
    // for the soft edge.
    const auto v = starPolygon(o, radius - 2.0f, (radius - 2.0f) * 0.5f, points, 0);
    c.fill([&](Vec p) { return sdf::polygon(p, v) - 1.0f; }, rgba(color));
    return c.image();
}

Image pocketHole(int radius) {
    radius = radiusOf(radius);
    Canvas c(2 * radius, 2 * radius);
    const Vec o{static_cast<float>(radius), static_cast<float>(radius)};
    const float r = radius - 0.5f;
    c.paint([=](Vec p) { return sdf::circle(p, o, r); },
            [=](Vec p) {
                const Vec d = p - o;
                const float q = length(d) / r;
                // The middle 45 percent stays nearly black and the wall brightens towards the rim,
                // from 0.012 to 0.082 before the lip's light is added.
                const float depth = smoothstep(0.45f, 1.0f, q);
                // The far wall, facing the light, catches a little of it.
                const float facing = std::max(0.0f, (d.x * 0.7071f + d.y * 0.7071f) / (length(d) + 1e-3f));
                const float lip = 0.16f * facing * smoothstep(0.72f, 0.98f, q);
                const float v = 0.012f + 0.07f * depth + lip;
                return Rgba{v * 0.9f, v * 1.05f, v, 1.0f};
            });
    return c.image();
}

Image cue(int length, int thickness) {
    length = side(length);
    // The inner max keeps the upper limit from dropping below 3: std::clamp is undefined when its
    // limits are reversed, as they would be for a length of 1 or 2.
    thickness = std::clamp(thickness, 3, std::max(3, length));
    Canvas c(length, thickness);
    const CueShape shape(static_cast<float>(length), static_cast<float>(thickness));
    const float cy = thickness / 2.0f;
    // CueShape has its axis at y = 0, so the picture's points are shifted up by half the height.
    c.paint([&](Vec p) { return shape.dist({p.x, p.y - cy}); }, [&](Vec p) { return shape.shade({p.x, p.y - cy}); });
    return c.image();
}

namespace {
// The cloth as a rounded square or from edge to edge, and the rack over the
// black ball drawn at `rack` of its size.
Image rackIcon(int size, bool fullBleed, float rack) {
    size = side(size);
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const Vec mid{s / 2, s / 2};
    const Rgba felt = rgba(0x1C7348FF);
    const float corner = fullBleed ? 0.0f : s * 0.18f;
    // For full bleed the box reaches half a picture beyond each border, so no soft edge falls
    // inside and the corners are solid cloth.
    const float edge = fullBleed ? s : s / 2 - 0.5f;
    c.paint([=](Vec p) { return sdf::box(p, mid, {edge, edge}, corner); },
            [=](Vec p) {
                // A light from above, so the cloth reads as a surface at every size.
                return scaled(felt, 1.15f - 0.35f * (p.y / s));
            });
    // Three white balls of the rack over the black ball, as at the break.
    const float r = s * 0.135f * rack;
    // Spacing just over two radii: the lower pair are 2.04 r apart and each is about 2.03 r from
    // the top ball, so a thin gap shows and no ball overlaps another.
    const float dx = r * 1.02f, dy = r * 1.76f;
    // The rack's middle sits a little below the square's; full bleed centres it.
    const float rackMid = s * 0.54f, drawnMid = fullBleed ? mid.y : rackMid;
    // Scales the layout about the rack's own middle and then moves that middle to drawnMid. At
    // size 100 with rack 0.9, the top ball's centre goes from y = 30 to 28.4 and the black one's
    // from 78 to 71.6, equally far from 50.
    auto at = [&](float x, float y) { return Vec{mid.x + (x - mid.x) * rack, drawnMid + (y - rackMid) * rack}; };
    const Vec top = at(mid.x, s * 0.30f);
    const Rgba white = rgba(kWhiteBallColor);
    paintBall(c, top, r, white);
    paintBall(c, {top.x - dx, top.y + dy}, r, white);
    paintBall(c, {top.x + dx, top.y + dy}, r, white);
    paintBall(c, at(mid.x, s * 0.78f), r, rgba(kBlackBallColor));
    return c.image();
}
}  // namespace

Image appIcon(int size) { return rackIcon(size, false, 1.0f); }

// Platforms crop a maskable icon to a shape of their own, so the cloth fills the square and the
// balls stay well inside: at size 100 they reach about 34 from the centre, within the central
// circle of radius 40 that is kept visible.
Image maskableAppIcon(int size) { return rackIcon(size, true, 0.9f); }

Image feltTile(int size) {
    size = side(size);
    Canvas c(size, size);
    const Rgba base = rgba(0x1C7348FF);
    // A constant negative distance puts each pixel fully inside the shape, so no soft border
    // breaks the repeat of the tile.
    c.paint([](Vec) { return -1.0f; }, [=](Vec p) { return scaled(base, feltGrain(p.x, p.y, size)); });
    return c.image();
}

Image woodTile(int size) {
    size = side(size);
    Canvas c(size, size);
    const Rgba dark = rgba(0x4E2C17FF), mid = rgba(0x6E4226FF), light = rgba(0x8C5A35FF);
    const float s = static_cast<float>(size);
    c.paint([](Vec) { return -1.0f; },
            [=](Vec p) {
                // Growth rings run along x, wobbling; the lattices repeat with the tile.
                const float warp = 0.65f * periodicNoise(p.x * 2 / s, p.y * 3 / s, 2, 3, 21) +
                                   0.3f * periodicNoise(p.x * 4 / s, p.y * 8 / s, 4, 8, 23);
                // Eight whole rings fit the tile's height. The number must stay whole, or the sine
                // would not match up where the bottom edge meets the top of the next tile.
                const float ring = p.y / s * 8 + warp;
                const float band = 0.5f + 0.5f * std::sin(2 * kPi * ring);
                // Few cells along x and many along y stretch the noise into long thin fibres.
                const float fibre = periodicNoise(p.x * 3 / s, p.y * 96 / s, 3, 96, 22);
                Rgba col = mix(mid, light, band * band);
                // The eighth power keeps the dark lines narrow: at band = 0.1 about a quarter of
                // the dark colour is mixed in, at 0.5 almost none.
                col = mix(col, dark, 0.6f * std::pow(1.0f - band, 8.0f));
                return scaled(col, 0.9f + 0.2f * fibre);
            });
    return c.image();
}

// Lays the colour over the picture at the colour's own alpha and leaves the picture's alpha alone,
// so its outline does not change. An alpha of 0 returns the same pixels.
Image tinted(Image img, uint32_t color) {
    const uint32_t a = color & 0xFF;
    // Adding 127 rounds to the nearest value instead of down. For 200 over 100 at alpha 128 the
    // sum is 38427, which gives 150.
    auto over = [a](uint32_t under, uint32_t c) { return (c * a + under * (255 - a) + 127) / 255; };
    for (uint32_t& p : img.rgba) {
        uint32_t r = over(p >> 24, color >> 24), g = over((p >> 16) & 0xFF, (color >> 16) & 0xFF),
                 b = over((p >> 8) & 0xFF, (color >> 8) & 0xFF);
        p = r << 24 | g << 16 | b << 8 | (p & 0xFF);
    }
    return img;
}

// --- icons -------------------------------------------------------------------------

namespace {

// Icons are drawn on a 100 x 100 grid.
struct Grid {
    // Pixels per grid unit. Positions are scaled by the call operator, but stroke widths and radii
    // must be multiplied by k where they are used, or they would not grow with the icon.
    float k;
    Vec operator()(float x, float y) const { return {x * k, y * k}; }
};

}  // namespace

Image arrow(int w, int h, uint32_t color) {
    w = side(w);
    h = side(h);
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float shaftHalf = 0.13f * fh, round = 0.04f * std::min(fw, fh);
    // The corners are drawn in by `round` because the fill grows the head by that much again to
    // soften its points.
    const std::vector<Vec> head = {{0.50f * fw, 0.08f * fh + round}, {0.94f * fw - round, 0.5f * fh},
                                   {0.50f * fw, 0.92f * fh - round}};
    c.fill([=, &head](Vec p) {
        // The shaft runs from 0.06 to 0.56 of the width and so overlaps the head, which starts at
        // 0.50; no gap can open between them.
        const float shaft = sdf::box(p, {0.31f * fw, 0.5f * fh}, {0.25f * fw, shaftHalf}, shaftHalf * 0.6f);
        return std::min(shaft, sdf::polygon(p, head) - round);
    }, rgba(color));
    return c.image();
}

Image speakerIcon(int size, bool on, uint32_t color) {
    size = side(size);
    Canvas c(size, size);
    const Grid g{size / 100.0f};
    const std::vector<Vec> body = {g(15, 39), g(31, 39), g(52, 21), g(52, 79), g(31, 61), g(15, 61)};
    const Rgba ink = rgba(color);
    c.fill([&](Vec p) { return sdf::polygon(p, body) - 3 * g.k; }, ink);
    const float stroke = 4.5f * g.k;
    if (on) {
        // Two sound waves about one centre, each from 48 degrees above the axis to 48 below,
        // opening to the right.
        for (float r : {16.0f, 30.0f}) {
            c.fill([&](Vec p) { return sdf::arc(p, g(54, 50), r * g.k, -48 * kDeg, 96 * kDeg) - stroke; }, ink);
        }
    } else {
        c.fill([&](Vec p) {
            return std::min(sdf::segment(p, g(66, 39), g(88, 61)), sdf::segment(p, g(88, 39), g(66, 61))) - stroke;
        }, ink);
    }
    return c.image();
}

Image noteIcon(int size, bool on, uint32_t color) {
    size = side(size);
    Canvas c(size, size);
    const Grid g{size / 100.0f};
    const Rgba ink = rgba(color);
    const std::vector<Vec> beam = {g(36, 20), g(84, 10), g(84, 24), g(36, 34)};
    // The parts are joined into one shape and filled once. Separate fills would darken the
    // overlaps when the ink is partly transparent.
    c.fill([&](Vec p) {
        float d = sdf::polygon(p, beam) - 1.5f * g.k;
        d = std::min(d, sdf::segment(p, g(39.5f, 26), g(39.5f, 72)) - 3.6f * g.k);
        d = std::min(d, sdf::segment(p, g(80.5f, 16), g(80.5f, 64)) - 3.6f * g.k);
        d = std::min(d, sdf::ellipse(p, g(29, 74), {12.5f * g.k, 9.5f * g.k}, -22 * kDeg));
        d = std::min(d, sdf::ellipse(p, g(70, 66), {12.5f * g.k, 9.5f * g.k}, -22 * kDeg));
        return d;
    }, ink);
    if (!on) {
        // A slash with a clear gap on each side, so it reads at small sizes.
        auto slash = [&](Vec p) { return sdf::segment(p, g(14, 12), g(88, 88)); };
        // Must come before the slash is filled, or it would rub the slash out as well. Clearing 10
        // units to each side and drawing 4.5 leaves a gap of 5.5.
        c.erase([&](Vec p) { return slash(p) - 10 * g.k; });
        c.fill([&](Vec p) { return slash(p) - 4.5f * g.k; }, ink);
    }
    return c.image();
}

Image cross(int size, uint32_t color) {
    size = side(size);
    Canvas c(size, size);
    const Grid g{size / 100.0f};
    c.fill([&](Vec p) {
        return std::min(sdf::segment(p, g(24, 24), g(76, 76)), sdf::segment(p, g(76, 24), g(24, 76))) - 7 * g.k;
    }, rgba(color));
    return c.image();
}

Image gear(int size, uint32_t color) {
    size = side(size);
    Canvas c(size, size);
    const Grid g{size / 100.0f};
    const Vec o = g(50, 50);
    const float round = 2.0f * g.k, outer = 44 * g.k - round, root = 33 * g.k - round;
    std::vector<Vec> outline;
    const int teeth = 8;
    // Eight teeth, 45 degrees apart. Each adds its four corners and then two points on the root
    // circle, which cut the 19 degrees to the next tooth into thirds; a single straight edge there
    // would sag inside the circle.
    for (int t = 0; t < teeth; ++t) {
        const float a = t * 2 * kPi / teeth;
        outline.push_back(o + polar(root, a - 13 * kDeg));
        outline.push_back(o + polar(outer, a - 8 * kDeg));
        outline.push_back(o + polar(outer, a + 8 * kDeg));
        outline.push_back(o + polar(root, a + 13 * kDeg));
        // The root between teeth follows the circle.
        for (int k = 1; k <= 2; ++k) outline.push_back(o + polar(root, a + (13 + k * 19.0f / 3) * kDeg));
    }
    // Taking the maximum with the negated circle subtracts it, which leaves the hole in the
    // middle.
    c.fill([&](Vec p) { return std::max(sdf::polygon(p, outline) - round, -sdf::circle(p, o, 14 * g.k)); },
           rgba(color));
    return c.image();
}

Image backArrow(int size, uint32_t color) {
    size = side(size);
    Canvas c(size, size);
    const Grid g{size / 100.0f};
    const float stroke = 6 * g.k;
    const std::vector<Vec> head = {g(14, 35), g(35, 18), g(35, 52)};
    c.fill([&](Vec p) {
        float d = sdf::segment(p, g(32, 35), g(58, 35));
        // A half circle from (58, 35) round the right side to (58, 77), exactly where the upper
        // and lower strokes end.
        d = std::min(d, sdf::arc(p, g(58, 56), 21 * g.k, -90 * kDeg, 180 * kDeg));
        d = std::min(d, sdf::segment(p, g(58, 77), g(38, 77)));
        return std::min(d - stroke, sdf::polygon(p, head) - 2 * g.k);
    }, rgba(color));
    return c.image();
}

// --- animations ---------------------------------------------------------------------

std::vector<Image> captureFrames(bool black, int radius) {
    radius = radiusOf(radius);
    const Rgba base = rgba(black ? kBlackBallColor : kWhiteBallColor);
    const Vec o{static_cast<float>(radius), static_cast<float>(radius)};
    std::vector<Image> frames;
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        // Divides by count - 1 so that the first frame is the untouched ball and the last the full
        // effect: 0.4 of the size and 0.15 of the light. The fade starts at frame 8, where t is
        // about 0.73, and ends at a tenth of the opacity.
        const float t = static_cast<float>(i) / (count - 1);
        Canvas c(2 * radius, 2 * radius);
        const float scale = 1.0f - 0.6f * std::pow(t, 1.2f);
        const float light = 1.0f - 0.85f * std::pow(t, 1.5f);
        paintBall(c, o, (radius - 0.5f) * scale, base, light);
        // The last frames sink out of sight.
        if (t > 0.65f) c.fade(1.0f - 0.9f * (t - 0.65f) / 0.35f);
        frames.push_back(c.image());
    }
    return frames;
}

std::vector<Image> scoreEffectFrames(int size) {
    size = side(size);
    const float s = static_cast<float>(size);
    const Vec o{s / 2, s / 2};
    const Rgba gold = rgba(0xFFD86AFF), white = rgba(0xFFF8E0FF);
    std::vector<Image> frames;
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        // Samples the middle of each step, from about 0.04 to 0.96, so the first frame already
        // shows something and the last has not quite vanished.
        const float t = (i + 0.5f) / count;
        Canvas c(size, size);
        const float fadeOut = std::pow(1.0f - t, 1.3f);
        // A quick flash in the middle.
        if (t < 0.4f) paintGlow(c, o, s * (0.16f + 0.14f * t), white, 0.9f * (1.0f - t / 0.4f), true);
        const float r = s * (0.10f + 0.33f * easeOut(t));
        const float half = s * (0.045f * (1.0f - t) + 0.006f);
        c.fill([=](Vec p) { return sdf::ring(p, o, r, half); }, withAlpha(gold, fadeOut));
        // Sparks fly ahead of the ring.
        for (int k = 0; k < 10; ++k) {
            const float a = (k * 36.0f + 18.0f) * kDeg;
            // The sparks start just outside the ring and shorten as they fly. In the last frame
            // they end at about 0.47 of the size from the centre, so they stay inside the picture.
            const float r0 = r * 1.02f + s * 0.02f, r1 = r0 + s * 0.08f * (1.0f - t);
            c.fill([=](Vec p) { return sdf::segment(p, o + polar(r0, a), o + polar(r1, a)) - s * 0.012f; },
                   withAlpha(white, fadeOut));
        }
        frames.push_back(c.image());
    }
    return frames;
}

std::vector<Image> starFrames(int radius) {
    radius = radiusOf(radius);
    const float R = static_cast<float>(radius);
    const Vec o{R, R};
    const Rgba fresh = rgba(kGold), old = rgba(0xA89A7CFF);
    std::vector<Image> frames;
    for (int age = 0; age < 5; ++age) {
        const float t = age / 4.0f;
        Canvas c(2 * radius, 2 * radius);
        const Rgba col = mix(fresh, old, t);
        paintGlow(c, o, R, col, 0.55f * (1.0f - t));
        // The ring shows the steps left: full when fresh, a fifth at the last.
        const float left = (5 - age) / 5.0f;
        c.fill([=](Vec p) { return sdf::ring(p, o, R * 0.9f, R * 0.035f); }, withAlpha(rgba(0xFFFFFFFF), 0.12f));
        // Starts at the top and runs clockwise, a fifth shorter with each age. The small
        // subtraction keeps the fresh star's sweep just under a whole turn.
        c.fill([=](Vec p) { return sdf::arc(p, o, R * 0.9f, -kPi / 2, 2 * kPi * left - 0.001f) - R * 0.045f; },
               withAlpha(rgba(0xFFFFFFFF), 0.75f - 0.3f * t));
        const float outer = R * (0.66f - 0.06f * t);
        const auto shape = starPolygon(o, outer, outer * 0.5f, 5, 0);
        const float top = o.y - outer, bottom = o.y + outer;
        c.paint([&](Vec p) { return sdf::polygon(p, shape) - R * 0.04f; },
                [=](Vec p) {
                    const float v = clamp01((p.y - top) / (bottom - top));
                    // Lighter at the top than at the bottom, and darker overall with age: from
                    // 1.15 down to 0.8 when fresh, from 0.95 down to 0.6 at the last step.
                    return scaled(col, 1.15f - 0.35f * v - 0.2f * t);
                });
        frames.push_back(c.image());
    }
    return frames;
}

std::vector<Image> changeEffectFrames(ChangeKind kind, int size) {
    size = side(size);
    const float s = static_cast<float>(size);
    const Vec o{s / 2, s / 2};
    // A kind other than the two named here takes the green colour, and further down the plus
    // signs.
    const Rgba colour = rgba(kind == ChangeKind::MultiplierUp  ? 0xFFCC4DFF
                             : kind == ChangeKind::BlackLost ? 0xFF5E57FF
                                                             : 0x4FD98CFF);
    const Rgba light = mix(colour, rgba(0xFFFFFFFF), 0.55f);
    std::vector<Image> frames;
    const int count = 10;
    for (int i = 0; i < count; ++i) {
        const float t = (i + 0.5f) / count;
        const float fade = 1.0f - t * t;
        Canvas c(size, size);
        if (kind == ChangeKind::BlackLost) {
            // Closing in, while shards fall away.
            const float r = s * (0.42f - 0.26f * easeOut(t));
            c.fill([=](Vec p) { return sdf::ring(p, o, r, s * (0.02f + 0.025f * t)); }, withAlpha(colour, fade));
            for (int k = 0; k < 6; ++k) {
                const float a = (k * 60.0f + 30.0f) * kDeg;
                // The shards move outwards at a steady rate while the squared term pulls them down
                // ever faster, like a fall under gravity.
                const Vec at = o + polar(s * (0.18f + 0.22f * t), a) + Vec{0, s * 0.25f * t * t};
                const auto shard = arrowHead(at, polar(1.0f, a + t * 2.0f), s * 0.07f, s * 0.03f);
                c.fill([&](Vec p) { return sdf::polygon(p, shard); }, withAlpha(light, fade));
            }
        } else {
            const float r = s * (0.12f + 0.30f * easeOut(t));
            if (t < 0.5f) paintGlow(c, o, s * 0.3f, light, 0.7f * (1.0f - t * 2), true);
            c.fill([=](Vec p) { return sdf::ring(p, o, r, s * (0.035f * (1.0f - t) + 0.008f)); },
                   withAlpha(colour, fade));
            for (int k = 0; k < 5; ++k) {
                // Five marks fanned out above the centre, 32 degrees apart, from -154 to -26
                // degrees. They slow down as they spread and drift upwards.
                const float a = (-90.0f + (k - 2) * 32.0f) * kDeg;
                const Vec at = o + polar(s * (0.2f + 0.2f * easeOut(t)), a) - Vec{0, s * 0.08f * t};
                const float arm = s * 0.055f, w = s * 0.015f;
                if (kind == ChangeKind::MultiplierUp) {
                    // Rising chevrons.
                    c.fill([=](Vec p) {
                        return std::min(sdf::segment(p, at + Vec{-arm, arm * 0.6f}, at),
                                        sdf::segment(p, at, at + Vec{arm, arm * 0.6f})) - w;
                    }, withAlpha(light, fade));
                } else {
                    c.fill([=](Vec p) {
                        return std::min(sdf::segment(p, at - Vec{arm, 0}, at + Vec{arm, 0}),
                                        sdf::segment(p, at - Vec{0, arm}, at + Vec{0, arm})) - w;
                    }, withAlpha(light, fade));
                }
            }
        }
        frames.push_back(c.image());
    }
    return frames;
}

// --- help pages ---------------------------------------------------------------------

namespace {

// Layout units of the help pages, not pixels: positions and widths below are given in them, and
// the canvas takes the scale separately.
constexpr int kHelpW = 512, kHelpH = 384;

void paintHelpPanel(Canvas& c) {
    const Vec mid{kHelpW / 2.0f, kHelpH / 2.0f};
    const Rgba centre = rgba(0x23875AFF), edge = rgba(0x135336FF);
    c.paint([=](Vec p) { return sdf::box(p, mid, mid, 28); },
            [=](Vec p) {
                const Vec d = p - mid;
                // Distance from the middle as a share of the half sides, so the shading follows
                // the panel's proportions. The middle of a side gets 0.8, and the corners exceed 1
                // and are clamped to the full edge colour.
                const float q = clamp01(length(Vec{d.x / mid.x, d.y / mid.y}) / 1.25f);
                return scaled(mix(centre, edge, q * q), feltGrainTiled(p));
            });
    // A cushion line inside the edge.
    c.fill([=](Vec p) { return std::abs(sdf::box(p, mid, mid - Vec{12, 12}, 18)) - 1.5f; },
           withAlpha(rgba(0xFFFFFFFF), 0.10f));
}

// Keeps everything inside the panel's rounded outline.
void clipToPanel(Canvas& c) {
    const Vec mid{kHelpW / 2.0f, kHelpH / 2.0f};
    // The negated box is negative outside the panel, so the erase clears what spilled over the
    // rounded corners. It must be the last step of a page, as later drawing would not be clipped.
    c.erase([=](Vec p) { return -sdf::box(p, mid, mid, 28); });
}

void paintTableBall(Canvas& c, Vec at, float r) {
    paintShadow(c, at + Vec{3, 4}, r, 4, 0.35f);
    paintBall(c, at, r, rgba(kBlackBallColor));
}

// A dotted aim line ahead of the ball, fading out.
void paintAimDots(Canvas& c, Vec from, float angle, int dots) {
    for (int i = 0; i < dots; ++i) {
        // Dots are 16 units apart. With six of them the opacity falls from 0.55 to about 0.09;
        // `dots` is the divisor, but the loop does not run when it is 0.
        const Vec at = from + polar(16.0f * i, angle);
        c.fill([=](Vec p) { return sdf::circle(p, at, 2.6f); }, withAlpha(rgba(0xFFFFFFFF), 0.55f * (1.0f - i / float(dots))));
    }
}

constexpr Rgba kMotion = rgba(0xFFD45CFF);
constexpr float kBallR = 20, kCueLen = 250, kCueThick = 12;

// The cue lies behind the ball at `behind` (direction from ball to butt).
void paintCueAt(Canvas& c, Vec ball, float behind, float gap, float alpha = 1.0f) {
    // `gap` is measured from the ball's surface to the tip. `behind` points from ball to butt, so
    // the cue itself points the opposite way, half a turn on.
    const Vec tip = ball + polar(kBallR + gap, behind);
    paintCue(c, tip, behind + kPi, kCueLen, kCueThick, alpha);
}

Image smallTurn(float scale) {
    Canvas c(kHelpW, kHelpH, scale);
    paintHelpPanel(c);
    const Vec ball{256, 165};
    // The two turn areas.
    for (float x : {88.0f, 424.0f}) {
        c.fill([=](Vec p) { return sdf::box(p, {x, 196}, {62, 150}, 22); }, withAlpha(rgba(0xFFFFFFFF), 0.07f));
        c.fill([=](Vec p) { return std::abs(sdf::box(p, {x, 196}, {62, 150}, 22)) - 1.2f; },
               withAlpha(rgba(0xFFFFFFFF), 0.28f));
    }
    paintAimDots(c, ball + Vec{0, -34}, -kPi / 2, 6);
    // The faint cues, 9 degrees to either side, go down before the real one so that it lies on top
    // of them.
    for (float ghost : {-9.0f, 9.0f}) paintCueAt(c, ball, (90 + ghost) * kDeg, 6, 0.28f);
    paintCueAt(c, ball, 90 * kDeg, 6);
    paintTableBall(c, ball, kBallR);
    // The arrows start 11 degrees off the cue on either side and turn away from it, to 127 and 53
    // degrees.
    paintArcArrow(c, ball, 74, 101 * kDeg, 26 * kDeg, 3.2f, kMotion);
    paintArcArrow(c, ball, 74, 79 * kDeg, -26 * kDeg, 3.2f, kMotion);
    for (float x : {88.0f, 424.0f}) {
        paintTapRipples(c, {x, 250}, 22);
        paintFinger(c, {x, 250}, 22);
    }
    clipToPanel(c);
    return c.image();
}

Image normalTurn(float scale) {
    Canvas c(kHelpW, kHelpH, scale);
    paintHelpPanel(c);
    const Vec ball{256, 140};
    const float from = 40 * kDeg, to = 112 * kDeg, reach = 168;
    paintCueAt(c, ball, from, 6, 0.28f);
    // The aim runs opposite to the butt, so half a turn is added. The dots start 34 units from the
    // centre, clear of the ball's radius of 20.
    paintAimDots(c, ball + polar(34, to + kPi), to + kPi, 6);
    paintCueAt(c, ball, to, 6);
    paintTableBall(c, ball, kBallR);
    // Where the finger started, and the way it went.
    const Vec start = ball + polar(reach, from);
    c.fill([=](Vec p) { return sdf::ring(p, start, 21, 2.0f); }, withAlpha(rgba(0xFFFFFFFF), 0.5f));
    // Starts 12 degrees after the old position and stops 14 before the new one, from 52 to 98
    // degrees, to stay clear of the ring and the finger.
    paintArcArrow(c, ball, reach, from + 12 * kDeg, (to - from) - 26 * kDeg, 3.4f, kMotion);
    paintFinger(c, ball + polar(reach, to), 22);
    clipToPanel(c);
    return c.image();
}

Image bigTurn(float scale) {
    Canvas c(kHelpW, kHelpH, scale);
    paintHelpPanel(c);
    const Vec ball{256, 150};
    // A trail of cues shows how far one flick turns it.
    const float end = 160 * kDeg;
    // Four earlier positions at 48, 76, 104 and 132 degrees, each more solid than the one before,
    // leading up to the cue at 160.
    for (int k = 0; k < 4; ++k) paintCueAt(c, ball, end - (4 - k) * 28 * kDeg, 6, 0.1f + 0.07f * k);
    paintAimDots(c, ball + polar(34, end + kPi), end + kPi, 6);
    paintCueAt(c, ball, end, 6);
    paintTableBall(c, ball, kBallR);
    paintArcArrow(c, ball, 92, 30 * kDeg, 118 * kDeg, 4.2f, kMotion);
    // The finger sweeps fast from right to left: speed streaks trail it.
    const Vec finger{190, 318};
    for (int k = 0; k < 3; ++k) {
        const float y = finger.y - 14 + 14.0f * k, len = k == 1 ? 150.0f : 105.0f;
        const Vec a{finger.x + 34, y}, b{finger.x + 34 + len, y};
        // The streaks are strongest next to the finger and fade to nothing at the far end, which
        // shows the way it came from.
        c.paint([=](Vec p) { return sdf::segment(p, a, b) - 3.0f; },
                [=](Vec p) { return withAlpha(rgba(0xFFFFFFFF), 0.55f * (1.0f - clamp01((p.x - a.x) / len))); });
    }
    paintFinger(c, finger, 22);
    clipToPanel(c);
    return c.image();
}

Image shot(float scale) {
    Canvas c(kHelpW, kHelpH, scale);
    paintHelpPanel(c);
    const Vec ball{256, 96};
    paintAimDots(c, ball + Vec{0, -34}, -kPi / 2, 4);
    // Pulled back: the cue springs forward on release. Drawn short to keep
    // clear of the ruler.
    paintCue(c, ball + Vec{0, kBallR + 34}, -kPi / 2, 118, kCueThick);
    paintTableBall(c, ball, kBallR);
    paintLineArrow(c, {292, 150}, {292, 212}, 3.0f, kMotion);

    // The power ruler as the table draws it: the grip starts at the left end
    // and, dragged right, leaves a fill from green to red behind it.
    const Vec bar{256, 318};
    const Vec half{200, 11};
    const Vec grip{352, bar.y};
    const Rgba soft = rgba(0x3CBE5AFF), mid = rgba(0xEBC83CFF), firm = rgba(0xE1372DFF);
    c.fill([=](Vec p) { return sdf::box(p, bar, half, 11); }, rgba(0x2F6B4FFF));
    const float left = bar.x - half.x;
    // The maximum cuts the fill off at the grip, while the colours are still spread over the whole
    // ruler. The grip at 352 is 0.74 of the way from 56 to 456, so the fill ends about halfway
    // between yellow and red.
    c.paint([=](Vec p) { return std::max(sdf::box(p, bar, half - Vec{0, 3}, 8), p.x - grip.x); },
            [=](Vec p) {
                // The colour says the power reached: the whole ruler spans the range.
                const float t = clamp01((p.x - left) / (2 * half.x));
                return t < 0.5f ? mix(soft, mid, t * 2) : mix(mid, firm, t * 2 - 1);
            });
    paintShadow(c, grip + Vec{2, 3}, 16, 4, 0.4f);
    // The grip goes over the end of the fill and hides its straight cut; the finger follows later,
    // slightly see-through, so the grip stays visible beneath it.
    c.fill([=](Vec p) { return sdf::box(p, grip, {17, 15}, 5); }, rgba(0xF2EFE6FF));
    for (float dx : {-6.0f, 0.0f, 6.0f})
        c.fill([=](Vec p) { return sdf::segment(p, {grip.x + dx, grip.y - 7}, {grip.x + dx, grip.y + 7}) - 1.0f; },
               rgba(0x786E5AFF));
    paintLineArrow(c, {80, 286}, {340, 286}, 3.0f, kMotion);  // the drag goes right
    paintFinger(c, grip + Vec{10, 16}, 22, 0.85f);
    clipToPanel(c);
    return c.image();
}

}  // namespace

// Gives a help page's size in pixels without drawing it, so room can be set aside beforehand.
void helpPictureSize(float scale, int& width, int& height) {
    width = Canvas::pixelsFor(kHelpW, scale);
    height = Canvas::pixelsFor(kHelpH, scale);
}

Image helpPicture(HelpGesture gesture, float scale) {
    switch (gesture) {
        case HelpGesture::SmallTurn: return smallTurn(scale);
        case HelpGesture::NormalTurn: return normalTurn(scale);
        case HelpGesture::BigTurn: return bigTurn(scale);
        case HelpGesture::Shot: return shot(scale);
    }
    // Reached only by a value outside the listed gestures, which gets an empty image. Without a
    // default case, compilers can warn when a new gesture is not handled here.
    return {};
}

}  // namespace art
