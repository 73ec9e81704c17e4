/*
 * Flattens a scene into a back-to-front list of draw items and paints it through SDL, redrawing
 * just the changed parts where that pays. prepare() lists the items, gives each a key and folds
 * the keys into a signature; its result tells whether render() has anything new to show. render()
 * compares keys and boxes with those of the last rendered frame, draws the whole canvas or the
 * dirty rectangles, and stores the lists for the next comparison. The two share their lists and
 * the canvas area through members, so prepare() has to run first.
 */
#include "platform/sdl/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"

namespace platform::sdl {

Renderer::Renderer(SDL_Renderer* renderer)
    : renderer_(renderer), pictures_(renderer), texts_(renderer), scaled_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Engine screen coordinates have y going up from the bottom edge, SDL's go down from the top: on a
// screen 1080 high, y 100 becomes 980.
Vec2 Renderer::toSdl(Vec2 screen) const {
    return {screen.x, static_cast<float>(Engine::get().app.screenHeight) - screen.y};
}

float Renderer::worldPixels() const {
    float cam = 1;
    if (auto c = Engine::get().mainCamera)
        if (auto camera = c->get<Camera>()) cam = camera->zoom * camera->unitsToCanvas;
    if (cam == 0) cam = 1;  // as platform::view treats it
    return cam * view::canvasScale();
}

// A binary search by address, so indexOf_ has to be sorted before this is called. An unknown
// object gets 0, the same answer as the first object of the scene.
int Renderer::sceneIndexOf(const GameObject* o) const {
    auto it = std::lower_bound(indexOf_.begin(), indexOf_.end(), o,
                               [](const std::pair<const GameObject*, int>& e, const GameObject* k) { return e.first < k; });
    return it != indexOf_.end() && it->first == o ? it->second : 0;
}

namespace {

// Signature mixing, a 64-bit word at a time (a round of xxHash64): every
// bit of a field reaches every bit of the key.
inline void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v * 0xC2B2AE3D27D4EB4Full;
    h = (h << 31 | h >> 33) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
}
// The exact bit pattern, so even the smallest movement of an item gives another key.
inline std::uint64_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Changed rectangles this close are drawn as one.
constexpr int kMergeGap = 16;
// Beyond this many changed items each side, matching the lists costs more
// than drawing the whole frame.
constexpr size_t kMaxMatched = 400;

// Scales the alpha alone: 200 at opacity 0.5 becomes 100. A negative opacity counts as 0, and 1 or
// more leaves the colour as it is.
Color faded(Color c, float opacity) {
    if (opacity < 1) c.a = static_cast<std::uint8_t>(std::lround(c.a * std::max(0.0f, opacity)));
    return c;
}

}  // namespace

void Renderer::draw(Scene& scene) {
    prepare(scene);
    render();
}

void Renderer::dropTextures(bool targetsOnly) {
    scaled_.clear();
    if (!targetsOnly) {
        pictures_.clear();
        texts_.clear();
    }
    invalidate();
}

bool Renderer::prepare(Scene& scene) {
    auto& app = Engine::get().app;
    items_.clear();
    keys_.clear();
    signature_ = 0xCBF29CE484222325ull;
    // The screen size opens the signature, so a resize counts as a new picture even when the items
    // come out equal.
    mix(signature_, static_cast<std::uint64_t>(app.screenWidth) << 32 | static_cast<std::uint32_t>(app.screenHeight));

    float s = view::canvasScale();
    // An upright window shows canvas edge to edge; one lying down, the reference box.
    Vec2 half = view::canvasHalfExtent();
    // The canvas in pixels, centred on the screen. With a half width of 400 units and a scale of
    // 1.5, cw is 1200; on a screen 1920 wide, areaX_ is then 360.
    float cw = 2 * half.x * s, ch = 2 * half.y * s;
    areaX_ = static_cast<int>(std::lround((app.screenWidth - cw) * 0.5f));
    areaY_ = static_cast<int>(std::lround((app.screenHeight - ch) * 0.5f));
    areaW_ = static_cast<int>(std::lround(cw));
    areaH_ = static_cast<int>(std::lround(ch));
    DrawItem background;
    background.x = static_cast<float>(areaX_);
    background.y = static_cast<float>(areaY_);
    background.w = static_cast<float>(areaW_);
    background.h = static_cast<float>(areaH_);
    background.color = kBackground;
    background.opaque = true;
    add(background, 0);

    listScene(scene);
    // First pass: world things that belong beneath the canvases. Those marked overCanvas wait for
    // the second call.
    drawWorld(false);

    canvases_.clear();
    for (const CanvasThing& c : canvasThings_)
        if (c.canvas->enabled && !c.obj->destroyed() && c.obj->activeInHierarchy()) canvases_.push_back(&c);
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasThing* a, const CanvasThing* b) {
        // std::sort does not keep equal elements in order, so the scene index breaks ties;
        // otherwise canvases of equal order could swap.
        int sa = a->canvas->sortOrder, sb = b->canvas->sortOrder;
        return sa != sb ? sa < sb : a->index < b->index;
    });
    bool overDrawn = false;
    for (const CanvasThing* canvas : canvases_) {
        // The overCanvas sprites go between the canvases of order 0 or less and those above. With
        // orders -1, 0 and 5, they are drawn after 0 and before 5; if no canvas is above 0, they
        // come last.
        if (!overDrawn && canvas->canvas->sortOrder > 0) {
            drawWorld(true);
            overDrawn = true;
        }
        drawCanvas(*canvas);
    }
    if (!overDrawn) drawWorld(true);

    // A new scene: what only the last one drew goes now, not a second
    // later, so the two scenes' copies and texts never add up.
    if (&scene != lastScene_ || scene.index() != lastSceneIndex_) {
        lastScene_ = &scene;
        lastSceneIndex_ = scene.index();
        scaled_.dropUnusedThisFrame();
        texts_.dropUnusedThisFrame();
    }
    texts_.endFrame();
    if (++frames_ % 60 == 0) pictures_.evictDead();
    // The items just listed keep their textures through this: one drawn with a picture's own
    // texture went through source() in this frame, so its wanted stamp is too fresh for it to be
    // let go.
    pictures_.endFrame();
    scaled_.endFrame();
    if (signature_ == 0) signature_ = 1;  // 0 means "nothing drawn yet"
    return signature_ != rendered_;
}

// Keeps items_ and keys_ parallel; findChanged() and render() use one index for both. The keys are
// mixed into the signature in turn, so the same items in another order give a different signature.
void Renderer::add(const DrawItem& item, std::uint64_t id) {
    items_.push_back(item);
    std::uint64_t key = 0xCBF29CE484222325ull;
    mix(key, id);
    mix(key, bits(item.x) << 32 | bits(item.y));
    mix(key, bits(item.w) << 32 | bits(item.h));
    mix(key, bits(item.angle) << 32 | static_cast<std::uint32_t>(item.flip));
    mix(key, static_cast<std::uint64_t>(item.color.r) << 24 | item.color.g << 16 | item.color.b << 8 | item.color.a);
    // The texture itself too: a picture's pre-scaled copy, first drawn a
    // frame after the stretched original, differs from it in the last bit.
    mix(key, reinterpret_cast<std::uintptr_t>(item.texture) ^ (item.opaque ? 1u : 0u) ^ (item.oneToOne ? 2u : 0u));
    keys_.push_back(key);
    mix(signature_, key);
}

// The screen pixels an item can touch, rounded outwards and cut to the canvas, with the right and
// bottom edges exclusive. An item at x 10.2 and 5.5 wide ends at 15.7, so its box runs from 10 to
// 16.
Renderer::Box Renderer::boxOf(const DrawItem& d) const {
    const Box area{areaX_, areaY_, areaX_ + areaW_, areaY_ + areaH_};
    if (d.angle == 0)
        return Box{static_cast<int>(std::floor(d.x)), static_cast<int>(std::floor(d.y)),
                   static_cast<int>(std::ceil(d.x + d.w)), static_cast<int>(std::ceil(d.y + d.h))}
            .meet(area);
    // A rotated item: the box of its corners turned about its pivot (SDL
    // turns clockwise, y down), and a pixel or two for the rotation's
    // rounding. An upright cue stick's box is the stick, not a circle round it.
    float px = d.x + d.cx, py = d.y + d.cy;
    float a = d.angle * kDegToRad, c = std::cos(a), s = std::sin(a);
    float x0 = px, y0 = py, x1 = px, y1 = py;
    // The four corners as offsets from the pivot, each turned by the angle. An item 100 x 4
    // pivoted at the middle of its left edge and turned by 90 degrees spans 2 pixels to each side
    // of the pivot and 100 below it, before the rounding margin.
    for (float dx : {-d.cx, d.w - d.cx})
        for (float dy : {-d.cy, d.h - d.cy}) {
            float x = px + dx * c - dy * s, y = py + dx * s + dy * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    constexpr float kRounding = 2;
    return Box{static_cast<int>(std::floor(x0 - kRounding)), static_cast<int>(std::floor(y0 - kRounding)),
               static_cast<int>(std::ceil(x1 + kRounding)), static_cast<int>(std::ceil(y1 + kRounding))}
        .meet(area);
}

void Renderer::render() {
    auto& app = Engine::get().app;
    stats_ = {};
    const Box screen{0, 0, app.screenWidth, app.screenHeight};
    const Box area{areaX_, areaY_, areaX_ + areaW_, areaY_ + areaH_};

    // One box per item at the same index. This has to come before findChanged(), which reads
    // boxes_ for new and stretched items.
    boxes_.clear();
    for (const DrawItem& d : items_) boxes_.push_back(boxOf(d));
    // Covers: opaque, unrotated, on whole pixels (their edges are exact).
    covers_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& d = items_[i];
        if (d.opaque && d.angle == 0 && d.x == std::floor(d.x) && d.y == std::floor(d.y) && d.w == std::floor(d.w) &&
            d.h == std::floor(d.h))
            covers_.push_back(static_cast<int>(i));
    }

    // findChanged() stands last so that its matching is skipped when an earlier test already asks
    // for a whole frame. A changed screen or canvas area does, because the old boxes then no
    // longer describe what is on the screen.
    bool whole = !partial_ || lastKeys_.empty() || app.screenWidth != lastScreenW_ ||
                 app.screenHeight != lastScreenH_ || area.x0 != lastArea_.x0 || area.y0 != lastArea_.y0 ||
                 area.x1 != lastArea_.x1 || area.y1 != lastArea_.y1 || !findChanged();
    changed_.clear();
    if (whole) {
        // The letterbox bars; no clear when the canvas fills the screen.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Top, bottom, left and right. On a 1920 x 1080 screen with the canvas from x 360 to 1560
        // at full height, the first two have no height and are skipped, and the other two are 360
        // wide.
        const SDL_Rect bars[4] = {{0, 0, screen.x1, area.y0},
                                  {0, area.y1, screen.x1, screen.y1 - area.y1},
                                  {0, area.y0, area.x0, areaH_},
                                  {area.x1, area.y0, screen.x1 - area.x1, areaH_}};
        for (const SDL_Rect& r : bars)
            if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
        // Whatever stands outside the canvas (a window parked at x 1000) stays hidden.
        drawItems(area);
    } else {
        stats_.whole = false;
        for (const Box& b : dirty_) {
            stats_.changedPixels += b.area();
            changed_.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
            drawItems(b);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // From here on this frame is the one to compare with. The lists are copied because prepare()
    // clears keys_; the old boxes are needed to repaint where an item has gone.
    rendered_ = signature_;
    lastKeys_.assign(keys_.begin(), keys_.end());
    lastBoxes_.assign(boxes_.begin(), boxes_.end());
    lastArea_ = area;
    lastScreenW_ = app.screenWidth;
    lastScreenH_ = app.screenHeight;
}

// Draws the items that touch `limit`, back to front, clipped to it. Each is first checked against
// the covers above it: it may be left out, cut into strips around a cover, or drawn whole.
void Renderer::drawItems(const Box& limit) {
    SDL_Rect clip{limit.x0, limit.y0, limit.x1 - limit.x0, limit.y1 - limit.y0};
    SDL_RenderSetClipRect(renderer_, &clip);
    for (size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& d = items_[i];
        const Box& own = boxes_[i];
        if (own.empty() || !own.meets(limit)) continue;
        bool hidden = false;
        Box best{0, 0, 0, 0};
        for (int c : covers_) {
            // A cover hides just what was listed before it, so those at or below this item do not
            // count.
            if (static_cast<size_t>(c) <= i) continue;
            const Box& cover = boxes_[static_cast<size_t>(c)];
            if (cover.contains(own)) {
                hidden = true;
                break;
            }
            // No single cover hides the item so far; the one that overlaps it most is remembered
            // as the hole to cut out.
            if (cover.meet(own).area() > best.meet(own).area()) best = cover;
        }
        if (hidden) {
            ++stats_.hidden;
            continue;
        }
        // A frame around a cover: only its edges are drawn, when the
        // texture maps 1:1 and the cover hides a good part of it; a filled
        // rectangle (the background) is cheap to split whatever the cover.
        bool straight = d.angle == 0 && d.flip == 0 && (!d.texture || d.oneToOne);
        Box hole = best.meet(own);
        // A textured item is split when the hole takes more than a quarter of it, a fill when it
        // takes more than a sixteenth: for an item of 200 x 100 pixels, above 5000 and above 1250.
        bool worth = d.texture ? hole.area() * 4 > own.area() : hole.area() * 16 > own.area();
        if (straight && worth) {
            // Top and bottom run the full width, left and right fill the height between them. The
            // strips do not overlap, since a translucent item would otherwise be blended twice. A
            // 100 x 100 item with a hole from (20, 30) to (80, 90) gives 3000, 1000, 1200 and 1200
            // pixels.
            const Box strips[4] = {{own.x0, own.y0, own.x1, hole.y0},
                                   {own.x0, hole.y1, own.x1, own.y1},
                                   {own.x0, hole.y0, hole.x0, hole.y1},
                                   {hole.x1, hole.y0, own.x1, hole.y1}};
            for (const Box& b : strips) {
                if (b.empty() || !b.meets(limit)) continue;
                ++stats_.strips;
                drawItem(d, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
            }
            continue;
        }
        ++stats_.items;
        drawItem(d, 0, 0, 0, 0);
    }
}

// Fills dirty_ with the rectangles to repaint by matching the old key list with the new one. False
// asks render() for a whole frame instead, either because partial drawing would not pay or because
// the rectangles would not settle.
bool Renderer::findChanged() {
    dirty_.clear();
    // The lists mostly agree at both ends (the table, the score bar): only
    // the middle is matched item by item.
    size_t n = lastKeys_.size(), m = keys_.size(), head = 0, tail = 0;
    while (head < n && head < m && lastKeys_[head] == keys_[head]) ++head;
    while (tail < n - head && tail < m - head && lastKeys_[n - 1 - tail] == keys_[m - 1 - tail]) ++tail;
    // What is left between the equal ends. Old A B C D against new A X C D has head 1 and tail 2,
    // so just B and X remain to be matched.
    size_t a = n - head - tail, b = m - head - tail;
    if (a > kMaxMatched || b > kMaxMatched) return false;
    // Longest common subsequence of the middles, by suffix lengths:
    // lcs_[i * (b + 1) + j] matches old[head + i..] against new[head + j..].
    lcs_.assign((a + 1) * (b + 1), 0);
    // A match is at most kMaxMatched long, so 16 bits hold it, and the table has at most 401 x 401
    // cells.
    auto at = [&](size_t i, size_t j) -> std::uint16_t& { return lcs_[i * (b + 1) + j]; };
    // Filled from the far corner backwards, as each cell needs those after it. The extra row and
    // column of zeros stand for an exhausted list.
    for (size_t i = a; i-- > 0;)
        for (size_t j = b; j-- > 0;)
            at(i, j) = lastKeys_[head + i] == keys_[head + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                               : std::max(at(i + 1, j), at(i, j + 1));
    auto dirty = [&](const Box& box) {
        if (!box.empty()) dirty_.push_back(box);
    };
    size_t i = 0, j = 0;
    // Walks both lists along the longest match. Old P Q R against new Q S: dropping P keeps a
    // match of 1, so P's old box is dirty; Q agrees; then S's new box and R's old one are dirty.
    // An item that moved appears twice, as gone from one place and new in another.
    while (i < a || j < b) {
        if (i < a && j < b && lastKeys_[head + i] == keys_[head + j]) {
            ++i;
            ++j;
        } else if (j < b && (i == a || at(i, j + 1) >= at(i + 1, j))) {
            dirty(boxes_[head + j++]);  // new here
        } else {
            dirty(lastBoxes_[head + i++]);  // gone from here
        }
    }
    if (dirty_.empty()) return true;  // the same picture with another signature
    mergeDirty();
    // A stretched blit that a rectangle cuts is drawn whole: SDL samples a
    // clipped stretch from another starting point than the whole one.
    for (int round = 0; round < 8; ++round) {
        // Growing a rectangle around one stretched item can make it cut into another, so the pass
        // repeats until nothing grows.
        bool grew = false;
        for (size_t k = 0; k < items_.size(); ++k) {
            const DrawItem& d = items_[k];
            if (!d.texture || d.angle != 0 || d.flip != 0 || d.oneToOne) continue;
            for (Box& r : dirty_)
                if (r.meets(boxes_[k]) && !r.contains(boxes_[k])) {
                    r = r.join(boxes_[k]);
                    grew = true;
                }
        }
        if (!grew) break;
        mergeDirty();
        // Still growing in the eighth round: give up and draw the whole frame.
        if (round == 7) return false;
    }
    // After merging, the rectangles lie apart, so no pixel is counted twice. A canvas of 1200 x
    // 1080 is drawn in pieces up to 648000 changed pixels.
    long total = 0;
    for (const Box& r : dirty_) total += r.area();
    // Most of the canvas changed: one whole frame is cheaper than many pieces.
    return total * 2 <= static_cast<long>(areaW_) * areaH_;
}

// Joins rectangles that lie within kMergeGap of each other, and starts over after a pass that
// joined some, because a larger rectangle may now reach one it missed before. A right edge at 100
// and a left edge at 110 on the same rows are joined; with 120 they are not.
void Renderer::mergeDirty() {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < dirty_.size(); ++i)
            for (size_t j = i + 1; j < dirty_.size(); ++j) {
                const Box& p = dirty_[i];
                const Box& q = dirty_[j];
                Box near{p.x0 - kMergeGap, p.y0 - kMergeGap, p.x1 + kMergeGap, p.y1 + kMergeGap};
                if (!near.meets(q)) continue;
                dirty_[i] = p.join(q);
                // The last rectangle fills the freed slot, and --j makes the loop look at that
                // slot again; without it the moved one would be passed over.
                dirty_[j] = dirty_.back();
                dirty_.pop_back();
                merged = true;
                --j;
            }
    }
}

// Draws an item whole (sw 0) or the part of it on screen pixels sx, sy, sw, sh.
void Renderer::drawItem(const DrawItem& d, int sx, int sy, int sw, int sh) {
    if (!d.texture) {
        SDL_SetRenderDrawBlendMode(renderer_, d.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, d.color.a);
        SDL_FRect r = sw > 0 ? SDL_FRect{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sw),
                                         static_cast<float>(sh)}
                             : SDL_FRect{d.x, d.y, d.w, d.h};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    // Colour, alpha and blend mode belong to the texture, which several items may share, so they
    // are set anew for each draw.
    SDL_SetTextureColorMod(d.texture, d.color.r, d.color.g, d.color.b);
    SDL_SetTextureAlphaMod(d.texture, d.color.a);
    // Rotated pictures keep blending: their corners are transparent.
    SDL_SetTextureBlendMode(d.texture, d.opaque && d.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Ignores the strip arguments: drawItems() cuts strips from unturned, unmirrored items alone.
    if (d.angle != 0 || d.flip != 0) {
        SDL_FRect dst{d.x, d.y, d.w, d.h};
        SDL_FPoint centre{d.cx, d.cy};
        SDL_RenderCopyExF(renderer_, d.texture, nullptr, &dst, d.angle, &centre, static_cast<SDL_RendererFlip>(d.flip));
        return;
    }
    if (sw > 0) {
        // A textured item that is cut into strips maps one texel to one pixel and starts on a
        // whole pixel, so a subtraction finds the source: with the item at x 40, a strip at 55
        // reads from texel 15.
        SDL_Rect src{sx - static_cast<int>(d.x), sy - static_cast<int>(d.y), sw, sh};
        SDL_Rect dst{sx, sy, sw, sh};
        SDL_RenderCopy(renderer_, d.texture, &src, &dst);
        return;
    }
    SDL_FRect dst{d.x, d.y, d.w, d.h};
    SDL_RenderCopyF(renderer_, d.texture, nullptr, &dst);
}

namespace {
// Tells whether the object or an ancestor has an Opacity, whatever its value. The answer is stored
// in the lists, so that drawing calls opacityOf() just where it can matter.
bool fadedFrom(const GameObject* o) {
    for (; o; o = o->parent())
        if (o->get<Opacity>()) return true;
    return false;
}
}  // namespace

void Renderer::listScene(Scene& scene) {
    // The lists hold raw pointers to objects and their parts, and are reused until the scene or
    // its structure number changes.
    if (&scene == listedScene_ && scene.structure() == listedStructure_) return;
    listedScene_ = &scene;
    listedStructure_ = scene.structure();
    auto& objs = scene.objects();
    indexOf_.clear();
    // Built and sorted before the canvases are listed, because listCanvas() orders siblings
    // through sceneIndexOf().
    for (size_t i = 0; i < objs.size(); ++i) indexOf_.emplace_back(objs[i].get(), static_cast<int>(i));
    std::sort(indexOf_.begin(), indexOf_.end());

    worldThings_.clear();
    canvasThings_.clear();
    uiThings_.clear();
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* o = objs[i].get();
        if (o->get<Canvas>()) {
            // A canvas owns the stretch of uiThings_ from `from` up to but not including its end.
            // The fade test starts at the parent, since listCanvas() looks at the object's own
            // Opacity.
            size_t from = uiThings_.size();
            listCanvas(*o, *o, fadedFrom(o->parent()));
            canvasThings_.push_back({o, o->get<Canvas>(), static_cast<int>(i), from, uiThings_.size()});
            continue;
        }
        auto sprite = o->get<Sprite>();
        auto text = o->get<Text>();
        if (!sprite && !text) continue;
        // Things inside a canvas are listed by listCanvas(); taking them here as well would draw
        // them twice.
        if (view::canvasOf(*o)) continue;
        worldThings_.push_back({o, sprite, text, o->get<Rect>(), static_cast<int>(i), fadedFrom(o)});
    }
}

// A canvas's objects, parents first, siblings in scene order; a nested
// canvas is listed in its own turn.
void Renderer::listCanvas(GameObject& o, const GameObject& canvas, bool fadedAbove) {
    if (&o != &canvas && o.get<Canvas>()) return;
    size_t at = uiThings_.size();
    bool faded = fadedAbove || o.get<Opacity>();
    // The end is not known until the descendants are in, so it starts as 0 and is set below. It is
    // reached by index, because the pushes in between may move the vector's storage.
    uiThings_.push_back({&o, o.get<Image>(), o.get<Text>(), o.get<Rect>(), o.get<Button>(), 0, faded});
    std::vector<GameObject*> kids = o.children();
    std::sort(kids.begin(), kids.end(),
              [this](const GameObject* a, const GameObject* b) { return sceneIndexOf(a) < sceneIndexOf(b); });
    for (GameObject* kid : kids) listCanvas(*kid, canvas, faded);
    // One past the last descendant: an object at 4 with three descendants gets 8, and drawCanvas()
    // jumps there when the object is off.
    uiThings_[at].end = uiThings_.size();
}

void Renderer::drawWorld(bool overCanvas) {
    world_.clear();
    for (const WorldThing& t : worldThings_) {
        // A thing with text but no sprite counts as not over the canvas, so it is drawn in the
        // first pass.
        if ((t.sprite && t.sprite->overCanvas) != overCanvas) continue;
        if (t.obj->destroyed() || !t.obj->activeInHierarchy()) continue;
        world_.push_back({&t, t.sprite ? t.sprite->order : 0, t.index});
    }
    std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });

    float unit = worldPixels();
    for (auto& item : world_) {
        const WorldThing& t = *item.thing;
        GameObject& o = *t.obj;
        float opacity = t.faded ? opacityOf(o) : 1;
        Vec2 screen = view::worldToScreen(o.position().xy());
        if (auto sprite = t.sprite) {
            auto rect = t.rect;
            SDL_Texture* tex = nullptr;
            Quad q;
            std::uint64_t id = 0;
            bool opaque = false;
            if (sprite->picture) {
                // get() does not ask for the texture itself, so tex may be null here while id is
                // valid. drawQuad() is given the picture and fetches the texture if it turns out
                // to be needed.
                auto up = pictures_.get(sprite->picture);
                tex = up.texture;
                id = up.id;
                opaque = up.opaque;
                q.width = static_cast<float>(sprite->picture->width);
                q.height = static_cast<float>(sprite->picture->height);
                q.pivot = {sprite->picture->pivotX, sprite->picture->pivotY};
            } else if (rect) {
                // white() goes before whiteId(), since the id is set when the texture is made.
                tex = pictures_.white();
                id = pictures_.whiteId();
                opaque = true;
            }
            // A Rect overrides the picture's own size and pivot.
            if (rect) {
                q.width = rect->width;
                q.height = rect->height;
                q.pivot = {rect->pivotX, rect->pivotY};
            }
            Vec2 ws = o.worldScale();
            q.centre = toSdl(screen);
            // A negative scale makes the size negative, which drawQuad() reads as mirroring.
            q.width *= ws.x * unit;
            q.height *= ws.y * unit;
            q.angle = o.angle();
            drawQuad(tex, id, opaque, q, faded(sprite->color, opacity), sprite->picture ? &sprite->picture : nullptr);
        }
        if (t.text) drawText(*t.text, t.rect, o, opacity, screen, unit);
    }
}

// Parents come before their descendants and an object that is off skips its whole range, so
// activeSelf() is enough here; the canvas's own ancestors were checked in prepare().
void Renderer::drawCanvas(const CanvasThing& canvas) {
    for (size_t i = canvas.from; i < canvas.to;) {
        const UiThing& t = uiThings_[i];
        // Off: its whole subtree with it.
        if (!t.obj->activeSelf() || t.obj->destroyed()) {
            i = t.end;
            continue;
        }
        drawUiObject(t);
        ++i;
    }
}

void Renderer::drawUiObject(const UiThing& t) {
    GameObject& o = *t.obj;
    Vec2 screen = view::canvasToScreen(o.position().xy());
    float unit = view::canvasScale();
    auto rect = t.rect;
    float opacity = t.faded ? opacityOf(o) : 1;
    if (auto img = t.image) {
        SDL_Texture* tex = nullptr;
        std::uint64_t id = 0;
        bool opaque = false;
        Quad q;
        if (img->picture) {
            auto up = pictures_.get(img->picture);
            tex = up.texture;
            id = up.id;
            opaque = up.opaque;
            float pw = static_cast<float>(img->picture->width), ph = static_cast<float>(img->picture->height);
            if (rect) {
                q.width = rect->width;
                q.height = rect->height;
                q.pivot = {rect->pivotX, rect->pivotY};
                // The largest size of the picture's shape that fits the rectangle: a 50 x 50
                // picture in 200 x 100 gets k = min(4, 2) = 2 and is drawn 100 x 100. The pivot
                // stays the rectangle's.
                if (img->preserveAspect && pw > 0 && ph > 0) {
                    float k = std::min(q.width / pw, q.height / ph);
                    q.width = pw * k;
                    q.height = ph * k;
                }
            } else {
                q.width = pw;
                q.height = ph;
                q.pivot = {img->picture->pivotX, img->picture->pivotY};
            }
        } else if (rect) {
            tex = pictures_.white();
            id = pictures_.whiteId();
            opaque = true;
            q.width = rect->width;
            q.height = rect->height;
            q.pivot = {rect->pivotX, rect->pivotY};
        }
        Color c = faded(img->color, opacity);
        // A button that cannot be pressed is shown at half brightness; its alpha is kept.
        if (auto b = t.button; b && !b->interactable) {
            c.r = static_cast<std::uint8_t>(c.r / 2);
            c.g = static_cast<std::uint8_t>(c.g / 2);
            c.b = static_cast<std::uint8_t>(c.b / 2);
        }
        Vec2 ws = o.worldScale();
        q.centre = toSdl(screen);
        q.width *= ws.x * unit;
        q.height *= ws.y * unit;
        q.angle = o.angle();
        drawQuad(tex, id, opaque, q, c, img->picture ? &img->picture : nullptr);
    }
    if (t.text) drawText(*t.text, rect, o, opacity, screen, unit);
}

// Rasterises the text at its size in pixels and places the result as a quad. The object's own
// scale is not part of that size: it stretches the finished bitmap.
void Renderer::drawText(const Text& text, const Rect* rect, const GameObject& obj, float opacity, Vec2 screen,
                        float unit) {
    if (text.text.empty()) return;
    int px = static_cast<int>(std::lround(text.size * unit));
    if (px < 2) return;  // too small to read
    float boxW = rect ? rect->width * unit : 0;
    int wrap = text.wrap && rect ? std::max(1, static_cast<int>(std::lround(boxW))) : TextCache::kNoWrap;
    auto r = texts_.get(text.text, px, text.bold, wrap, text.align);
    if (!r) return;
    // The first guess is proportional: 30 pixels high and 300 wide in a box of 200 gives 20. Glyph
    // widths do not shrink exactly in step, so the loop goes down one size at a time while the
    // line is still too wide.
    if (text.fit && rect && wrap == TextCache::kNoWrap && r->width > boxW) {
        // Rasterised again at the size that fits, so the line stays crisp.
        int smaller = static_cast<int>(std::floor(px * boxW / static_cast<float>(r->width)));
        while (smaller >= 2 && r && r->width > boxW) r = texts_.get(text.text, smaller--, text.bold, wrap, text.align);
        // Too wide even at the smallest size tried: the text is left out rather than spilling over
        // its box.
        if (!r || r->width > boxW) return;
    }
    float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    // Left edge of the text in unscaled pixels from the object's position.
    float left;
    // With a Rect, the alignment is measured from the middle of the box: right-aligned text 80
    // wide in a box of 200 starts at 20 and ends at 100. Without one, the position itself is the
    // edge or the middle.
    if (rect)
        left = text.align == Align::Left ? -boxW * 0.5f : text.align == Align::Right ? boxW * 0.5f - w : -w * 0.5f;
    else
        left = text.align == Align::Left ? 0 : text.align == Align::Right ? -w : -w * 0.5f;
    Vec2 ws = obj.worldScale();
    float a = obj.angle() * kDegToRad;
    // From the object to the middle of the text, scaled and then turned with the object: for that
    // example 20 + 40 = 60 pixels, so aligned text swings round the object's position.
    float off = (left + w * 0.5f) * ws.x;
    Vec2 centre = screen + Vec2{off * std::cos(a), off * std::sin(a)};
    Quad q;
    q.centre = toSdl(centre);
    q.width = w * ws.x;
    q.height = h * ws.y;
    q.angle = obj.angle();
    drawQuad(r->texture, r->id, false, q, faded(text.color, opacity));
}

void Renderer::drawQuad(SDL_Texture* tex, std::uint64_t id, bool opaque, const Quad& q, Color color,
                        const PictureRef* picture) {
    // A null texture together with a picture is no failure: the picture's texture may have been
    // let go, and is fetched below if no scaled copy serves.
    if ((!tex && !picture) || color.a == 0) return;
    float w = std::abs(q.width), h = std::abs(q.height);
    if (w < 0.01f || h < 0.01f) return;
    bool flipX = q.width < 0, flipY = q.height < 0;
    // A mirrored picture still hangs on its pivot.
    float px = flipX ? 1 - q.pivot.x : q.pivot.x;
    // The pivot's y counts from the bottom, SDL's from the top: pivot 0.25 leaves 0.75 of the
    // height above it, or 0.25 when mirrored.
    float fromTop = flipY ? q.pivot.y : 1 - q.pivot.y;
    DrawItem d;
    d.x = q.centre.x - px * w;
    d.y = q.centre.y - fromTop * h;
    d.w = w;
    d.h = h;
    d.color = color;
    d.opaque = opaque && color.a == 255;
    d.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    float angle = std::fmod(q.angle, 360.0f);
    if (std::abs(angle) < 0.01f) {
        // Whole-pixel edges: text stays crisp and tiles meet without seams.
        float x0 = std::round(d.x), y0 = std::round(d.y);
        // The edges are rounded, not the size. A tile at 10.4 with width 10.4 covers 10 to 21; its
        // neighbour at 20.8 starts at 21, so there is neither gap nor overlap.
        d.w = std::round(d.x + w) - x0;
        d.h = std::round(d.y + h) - y0;
        d.x = x0;
        d.y = y0;
        if (d.w <= 0 || d.h <= 0) return;
        if (tex == pictures_.white()) {
            // A plain rectangle: a fill is far cheaper than a stretched blit.
            d.opaque = color.a == 255;
            add(d, 0);
            return;
        }
        int iw = static_cast<int>(d.w), ih = static_cast<int>(d.h);
        if (!d.flip) {
            // A copy made for exactly this size is preferred. Using it does not go through
            // source(), so the original's wanted stamp ages and endFrame() can let that texture
            // go.
            SDL_Texture* copy = scaled_.get(id, tex, iw, ih);
            if (!copy && !tex && picture) {
                // Let go while its copies stood in; this size has none yet.
                tex = pictures_.source(*picture);
                copy = scaled_.get(id, tex, iw, ih);
            }
            if (copy) {
                d.texture = copy;
                d.oneToOne = true;
                add(d, id);
                return;
            }
        }
        // Drawn itself (stretched, mirrored, or at its own size).
        if (picture) tex = pictures_.source(*picture);
        if (!tex) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        // An exact size match allows the item to be cut by strips and dirty rectangles; a
        // stretched one has to be redrawn whole.
        d.oneToOne = !d.flip && tw == iw && th == ih;
        d.texture = tex;
        add(d, id);
        return;
    }
    if (picture) tex = pictures_.source(*picture);
    if (!tex) return;
    d.texture = tex;
    d.opaque = false;  // rotated: the corners around it show through
    // Engine angles turn anticlockwise with y up and SDL's clockwise, hence the sign. The pivot is
    // given from the item's top left corner: for a 100 x 40 item with pivot (0.5, 0.25), that is
    // (50, 30).
    d.angle = -angle;
    d.cx = px * w;
    d.cy = fromTop * h;
    add(d, id);
}

}  // namespace platform::sdl
