#pragma once
// Draws the current scene each frame: first the world objects (Sprite and
// Text parts of objects under no Canvas) through the main camera, by
// Sprite.order and then scene order; then every enabled canvas by sortOrder
// and scene order, each subtree parents first, siblings in scene order.
// Images and Texts are sized by their Rect times the world scale; a picture
// without a Rect has its pixel size in units and sits on its pivot (x from
// the left, y from the bottom). Anything outside the 720 x 1280 canvas area
// falls in the black letterbox bars. Presenting is the caller's business.
//
// A frame is first gathered into a draw list (prepare), whose signature -
// pictures, places, angles, colours, texts, the screen size - tells whether
// the picture differs from the last one drawn; render() then draws the list,
// leaving out what a later opaque, unrotated item hides: the clear and the
// background under a full-screen picture, a picture under an opaque one
// that covers it, the middle of a frame under what it frames (the frame is
// drawn as the strips around it). Opaque pictures are drawn without blending.
//
// With partial redraws on (the software renderer onto a window surface,
// whose pixels stay from one frame to the next), render() draws only the
// rectangles that changed since the last list it drew: the old and new
// bounds of every item that is not in both lists in the same order (the
// items common to both, in order, are matched as a longest common
// subsequence), merged, and widened to the whole of any stretched picture
// they cut (SDL samples a stretched blit differently when it is clipped).
// When they add up to most of the canvas, or the screen changed size, or
// the last picture was lost, the whole frame is drawn. Either way the
// pixels are those a whole redraw gives.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/ScaledCache.h"
#include "platform/sdl/TextCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {
class GameObject;
class Scene;
struct Button;
struct Canvas;
struct Image;
struct Rect;
struct Sprite;
struct Text;
}  // namespace platform

namespace platform::sdl {

class Renderer {
public:
    explicit Renderer(SDL_Renderer* renderer);

    // Clears and draws the scene into the renderer's target, sized
    // Engine::app.screenWidth x screenHeight: prepare() then render().
    void draw(Scene& scene);
    // Gathers the scene's draw list; true when its picture differs from the
    // one render() drew last.
    bool prepare(Scene& scene);
    // Draws the list prepare() gathered.
    void render();
    // Forgets the last picture drawn: the next prepare() reports a change
    // (the window was uncovered, the target's contents were lost).
    void invalidate() {
        rendered_ = 0;
        forgetLastList();
    }
    // The renderer lost its textures (a device reset): every picture and
    // text is made again when next drawn. Only the scaled copies (render
    // targets) when `targetsOnly`.
    void dropTextures(bool targetsOnly);
    // The signature of the list prepare() gathered last.
    std::uint64_t signature() const { return signature_; }

    // Draw only what changed from the last frame drawn onto this target.
    void setPartialRedraw(bool on) {
        partial_ = on;
        forgetLastList();
    }
    // The next render() draws the whole frame (a screenshot, lost pixels).
    void forgetLastList() { lastKeys_.clear(); }
    // Screen pixels, y down.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // What the last render() drew: empty after a whole frame.
    const std::vector<PixelRect>& changedRects() const { return changed_; }

    // Items of the last list: drawn whole, drawn in strips around a cover,
    // left out as hidden.
    struct Stats {
        int items = 0, strips = 0, hidden = 0;
        bool whole = true;      // drawn whole, not by changed rectangles
        long changedPixels = 0;  // pixels of the changed rectangles
    };
    const Stats& stats() const { return stats_; }

    TextCache& texts() { return texts_; }
    PictureCache& pictures() { return pictures_; }
    const ScaledCache& scaled() const { return scaled_; }

    static constexpr Color kBackground{18, 22, 28, 255};

private:
    struct Quad {
        Vec2 centre;              // SDL pixels, y down
        float width = 0, height = 0;  // pixels, signed: negative mirrors
        float angle = 0;          // degrees, counter-clockwise
        Vec2 pivot{0.5f, 0.5f};   // x from the left, y from the bottom
    };
    // What may draw, kept from the scene's make-up (Scene::structure) and
    // listed again when it changes: the world's sprites and texts, the
    // canvases, and each canvas's objects in drawing order. A frame then
    // visits only these, and reads what changes (active, order, places).
    struct WorldThing {
        GameObject* obj;
        const Sprite* sprite;
        const Text* text;
        const Rect* rect;
        int index;
        bool faded;  // it or a parent has an Opacity
    };
    struct UiThing {
        GameObject* obj;
        const Image* image;
        const Text* text;
        const Rect* rect;
        const Button* button;
        size_t end;  // past its subtree in the canvas's list
        bool faded;
    };
    struct CanvasThing {
        GameObject* obj;
        const Canvas* canvas;
        int index;
        size_t from, to;  // its objects in uiThings_
    };
    void listScene(Scene& scene);
    void listCanvas(GameObject& o, const GameObject& canvas, bool fadedAbove);
    void drawWorld(bool overCanvas);
    void drawCanvas(const CanvasThing& canvas);
    void drawUiObject(const UiThing& thing);
    void drawText(const Text& text, const Rect* rect, const GameObject& obj, float opacity, Vec2 screen, float unitPixels);
    // One thing to draw: a filled rectangle (no texture) or a texture.
    struct DrawItem {
        SDL_Texture* texture = nullptr;
        float x = 0, y = 0, w = 0, h = 0;  // destination, SDL pixels
        float angle = 0;                   // SDL's sense (clockwise degrees)
        float cx = 0, cy = 0;              // rotation centre within the destination
        int flip = 0;
        Color color;
        bool opaque = false;    // covers every pixel of its destination
        bool oneToOne = false;  // texture pixels map 1:1 onto whole pixels
    };
    // Adds a quad to the draw list; `id` names the texture's contents.
    // `picture`: the picture the texture is of, whose texture may have been
    // let go while its copies were drawn (then `tex` is null).
    void drawQuad(SDL_Texture* tex, std::uint64_t id, bool opaque, const Quad& q, Color color,
                  const PictureRef* picture = nullptr);
    void add(const DrawItem& item, std::uint64_t id);
    void drawItem(const DrawItem& item, int sx, int sy, int sw, int sh);
    Vec2 toSdl(Vec2 screen) const;
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
        bool meets(const Box& o) const { return !meet(o).empty(); }
        Box meet(const Box& o) const {
            return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        }
        Box join(const Box& o) const {
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
        long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    };
    Box boxOf(const DrawItem& d) const;
    // Draws every item that meets `limit`, clipped to it.
    void drawItems(const Box& limit);
    // Fills dirty_ with what changed since the last list; false when the
    // whole frame is to be drawn.
    bool findChanged();
    void mergeDirty();
    float worldPixels() const;  // pixels per world unit through the main camera
    int sceneIndexOf(const GameObject* o) const;

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    ScaledCache scaled_;
    const Scene* lastScene_ = nullptr;  // the scene drawn last, to notice a new one
    int lastSceneIndex_ = -2;
    std::uint64_t frames_ = 0;
    std::uint64_t signature_ = 0, rendered_ = 0;
    Stats stats_;

    // Scratch lists kept between frames, so a steady frame allocates nothing.
    struct WorldItem {
        const WorldThing* thing;
        int order, index;
    };
    std::vector<WorldItem> world_;
    std::vector<const CanvasThing*> canvases_;
    const Scene* listedScene_ = nullptr;
    std::uint64_t listedStructure_ = 0;
    std::vector<WorldThing> worldThings_;
    std::vector<CanvasThing> canvasThings_;
    std::vector<UiThing> uiThings_;
    std::vector<std::pair<const GameObject*, int>> indexOf_;  // sorted by address
    std::vector<GameObject*> stack_;
    std::vector<DrawItem> items_;
    int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0;  // the canvas area, pixels
    std::vector<int> covers_;  // indices of items that hide what lies under them

    // Partial redraws: each item's key (what it draws, where, with which
    // texture) and box, for this list and the last one drawn.
    bool partial_ = false;
    std::vector<std::uint64_t> keys_, lastKeys_;
    std::vector<Box> boxes_, lastBoxes_;
    Box lastArea_;
    int lastScreenW_ = 0, lastScreenH_ = 0;
    std::vector<std::uint16_t> lcs_;  // scratch table of the list match
    std::vector<Box> dirty_;
    std::vector<PixelRect> changed_;
};

}  // namespace platform::sdl
