#pragma once
// Textures of the pictures the renderer has drawn. A picture is uploaded
// once, on first sight, and its texture kept while the picture lives: the
// cache is keyed by the picture's address and holds a weak reference, so a
// dead picture (or a new one at a reused address) is noticed and its texture
// dropped. Owned by the Renderer.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Picture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform::sdl {

class PictureCache {
public:
    explicit PictureCache(SDL_Renderer* renderer);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture's texture, uploaded now if it is new; null for an empty or
    // malformed picture.
    SDL_Texture* texture(const PictureRef& picture);
    // A 1 x 1 white texture: plain rectangles are drawn with it, tinted.
    SDL_Texture* white();

    // Drops the textures of pictures that are gone.
    void evictDead();

    int uploads() const { return uploads_; }
    // Textures destroyed so far: a texture's address may then be reused.
    std::uint64_t destroyed() const { return destroyed_; }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Picture> picture;
        SDL_Texture* texture = nullptr;
    };
    SDL_Texture* upload(const Picture& p);

    SDL_Renderer* renderer_;
    std::unordered_map<const Picture*, Entry> entries_;
    SDL_Texture* white_ = nullptr;
    int uploads_ = 0;
    std::uint64_t destroyed_ = 0;
};

}  // namespace platform::sdl
