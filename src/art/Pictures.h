#pragma once
// The game's pictures and animation frames, drawn by code at start-up
// instead of shipped as files. Every picture is anti-aliased, drawn on a
// transparent background unless it is a tile, and deterministic. Scenes turn
// them into textures once; nothing here knows about SDL.
//
// Pixels are 32-bit values 0xRRGGBBAA with straight (not premultiplied)
// alpha, row by row from the top left: the layout of SDL_PIXELFORMAT_RGBA8888.
// Colours passed in use the same 0xRRGGBBAA form. Sizes are clamped to
// 1..512 pixels a side.
#include <cstdint>
#include <vector>

namespace art {

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;  // w * h pixels, 0xRRGGBBAA

    uint32_t pixel(int x, int y) const { return rgba[static_cast<std::size_t>(y) * w + x]; }
    static uint8_t alpha(uint32_t p) { return static_cast<uint8_t>(p & 0xFF); }
};

constexpr uint32_t kWhiteBallColor = 0xF2EFE6FF;
constexpr uint32_t kBlackBallColor = 0x222429FF;
constexpr uint32_t kGold = 0xFFC940FF;

// --- Table pieces (all round pictures are 2 * radius square) --------------
// A shaded ball lit from the upper left, with a specular highlight.
Image ball(int radius, uint32_t color);
Image circle(int radius, uint32_t color);
Image ring(int radius, int thickness, uint32_t color);
Image roundedRect(int w, int h, int radius, uint32_t color);
// The side a picture asked for `v` pixels a side gets (kept to what can be drawn).
int pictureSide(int v);
// A star of `points` points (inner radius half the outer).
Image star(int radius, int points, uint32_t color);
// A pocket: near-black in the middle, a dim lit lip at the lower right.
Image pocketHole(int radius);
// The cue: `length` x `thickness`, lying along +x with the tip at the right
// end (butt at x 0, tip at x length - 1).
Image cue(int length = 512, int thickness = 16);
// Seamless tiles.
Image feltTile(int size = 128);
Image woodTile(int size = 128);
// The picture with `color` (its alpha the strength) laid over it, as a
// blended rectangle would lay it, but once instead of every frame.
Image tinted(Image img, uint32_t color);

// --- Icons (white unless coloured; drawn on a 100-unit grid scaled to size) -
// An arrow pointing +x; mirror it for the other way.
Image arrow(int w, int h, uint32_t color = 0xFFFFFFFF);
Image speakerIcon(int size, bool on, uint32_t color = 0xFFFFFFFF);
Image noteIcon(int size, bool on, uint32_t color = 0xFFFFFFFF);
Image cross(int size, uint32_t color = 0xFFFFFFFF);
Image gear(int size, uint32_t color = 0xFFFFFFFF);
// A U-turn arrow: the way back.
Image backArrow(int size, uint32_t color = 0xFFFFFFFF);

// --- Animations (every frame of a list has the same size) ------------------
// 12 frames of a ball shrinking and darkening into a pocket, 2 * radius square.
std::vector<Image> captureFrames(bool black, int radius = 20);
// 12 frames of a golden burst: a ring expanding and fading, with sparks.
std::vector<Image> scoreEffectFrames(int size = 128);
// 5 frames of the target star, one per age: fresh and glowing to faded. The
// thin ring around it shows the steps it has left. 2 * radius square.
std::vector<Image> starFrames(int radius = 32);

enum class ChangeKind {
    MultiplierUp,  // gold ring and rising chevrons
    BlackLost,     // red ring closing in, shards falling away
    BlackGained,   // green ring opening, plus-sparkles
};
// 10 frames of a small burst played over a counter when it changes.
std::vector<Image> changeEffectFrames(ChangeKind kind, int size = 96);

// --- Help pages: the four control gestures, 512 x 384 ----------------------
enum class HelpGesture {
    SmallTurn,   // taps on the left and right turn areas
    NormalTurn,  // touch and drag around the ball
    BigTurn,     // a fast swipe
    Shot,        // drag the power ruler, release to strike
};
// `scale` pixels a unit: 2 gives a 1024 x 768 picture of the same drawing,
// for windows that show it larger than 512 pixels wide.
Image helpPicture(HelpGesture gesture, float scale = 1);
// Its size in pixels, known without drawing it.
void helpPictureSize(float scale, int& width, int& height);

// --- The application's icon -------------------------------------------------
// A rounded square of cloth with the rack's white balls and the black ball,
// readable from 16 to 512 pixels (desktop entry, home-screen icon).
Image appIcon(int size);
// The same for a home screen that cuts its own shape: cloth to every edge,
// the balls inside the middle circle of 80 % of the side that every such
// shape keeps.
Image maskableAppIcon(int size);

}  // namespace art
