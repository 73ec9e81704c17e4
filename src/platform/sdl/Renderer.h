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
    void invalidate() { rendered_ = 0; }
    // The renderer lost its textures (a device reset): every picture and
    // text is made again when next drawn. Only the scaled copies (render
    // targets) when `targetsOnly`.
    void dropTextures(bool targetsOnly);
    // The signature of the list prepare() gathered last.
    std::uint64_t signature() const { return signature_; }

    // Items of the last list: drawn whole, drawn in strips around a cover,
    // left out as hidden.
    struct Stats {
        int items = 0, strips = 0, hidden = 0;
    };
    const Stats& stats() const { return stats_; }

    TextCache& texts() { return texts_; }
    PictureCache& pictures() { return pictures_; }

    static constexpr Color kBackground{18, 22, 28, 255};

private:
    struct Quad {
        Vec2 centre;              // SDL pixels, y down
        float width = 0, height = 0;  // pixels, signed: negative mirrors
        float angle = 0;          // degrees, counter-clockwise
        Vec2 pivot{0.5f, 0.5f};   // x from the left, y from the bottom
    };
    void drawWorld(Scene& scene);
    void drawCanvas(GameObject& canvas);
    void drawUiObject(GameObject& obj);
    void drawText(const Text& text, const GameObject& obj, Vec2 screen, float unitPixels);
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
    void drawQuad(SDL_Texture* tex, std::uint64_t id, bool opaque, const Quad& q, Color color);
    void add(const DrawItem& item, std::uint64_t id);
    void drawItem(const DrawItem& item, int sx, int sy, int sw, int sh);
    Vec2 toSdl(Vec2 screen) const;
    float worldPixels() const;  // pixels per world unit through the main camera
    int sceneIndexOf(const GameObject* o) const;

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    ScaledCache scaled_;
    std::uint64_t picturesDestroyed_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t signature_ = 0, rendered_ = 0;
    Stats stats_;

    // Scratch lists kept between frames, so a steady frame allocates nothing.
    struct WorldItem {
        GameObject* obj;
        int order, index;
    };
    std::vector<WorldItem> world_;
    std::vector<std::pair<GameObject*, int>> canvases_;
    std::vector<std::pair<const GameObject*, int>> indexOf_;  // sorted by address
    std::vector<GameObject*> stack_;
    std::vector<DrawItem> items_;
    int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0;  // the canvas area, pixels
    std::vector<int> covers_;  // indices of items that hide what lies under them
};

}  // namespace platform::sdl
