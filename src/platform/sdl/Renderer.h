#pragma once
// Draws the current scene each frame: first the world objects (Sprite and
// Text parts of objects under no Canvas) through the main camera, by
// Sprite.order and then scene order; then every enabled canvas by sortOrder
// and scene order, each subtree parents first, siblings in scene order.
// Images and Texts are sized by their Rect times the world scale; a picture
// without a Rect has its pixel size in units and sits on its pivot (x from
// the left, y from the bottom). Anything outside the 720 x 1280 canvas area
// falls in the black letterbox bars. Presenting is the caller's business.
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
    // Engine::app.screenWidth x screenHeight.
    void draw(Scene& scene);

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
    void drawQuad(SDL_Texture* tex, const Quad& q, Color color);
    Vec2 toSdl(Vec2 screen) const;
    float worldPixels() const;  // pixels per world unit through the main camera
    int sceneIndexOf(const GameObject* o) const;

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    ScaledCache scaled_;
    std::uint64_t picturesDestroyed_ = 0;
    std::uint64_t frames_ = 0;

    // Scratch lists kept between frames, so a steady frame allocates nothing.
    struct WorldItem {
        GameObject* obj;
        int order, index;
    };
    std::vector<WorldItem> world_;
    std::vector<std::pair<GameObject*, int>> canvases_;
    std::vector<std::pair<const GameObject*, int>> indexOf_;  // sorted by address
    std::vector<GameObject*> stack_;
};

}  // namespace platform::sdl
