#pragma once
// Textures of the pictures the renderer has drawn. A picture is uploaded
// once, on first sight, and its texture kept while the picture lives: the
// cache is keyed by the picture's address and holds a weak reference, so a
// dead picture (or a new one at a reused address) is noticed and its texture
// dropped. Once uploaded, a picture that can be drawn again lets its own
// bytes go (the texture has them). A texture that is only ever drawn
// through a pre-scaled copy (the felt, the panels: made smaller than they
// are shown) goes too, after a few seconds of that: the copy is what is
// shown; the texture is uploaded again (its bytes drawn again) when it is
// wanted itself, keeping its content id. Owned by the Renderer.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Picture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform::sdl {

// A fresh number for a texture's contents, never reused in the process: the
// renderer's frame signature names textures by it, not by their address.
std::uint64_t newContentId();

class PictureCache {
public:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::uint64_t id = 0;
        bool opaque = false;  // every pixel fully opaque
    };

    explicit PictureCache(SDL_Renderer* renderer);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture's texture, uploaded now if it is new; null for an empty or
    // malformed picture.
    SDL_Texture* texture(const PictureRef& picture) { return source(picture); }
    // The picture's upload, made now if it is new. Its texture is null once
    // let go (see source); id and opaque stay.
    Uploaded get(const PictureRef& picture);
    // The texture itself, to draw it or scale it: uploaded again if it was
    // let go. Keeps it for a while.
    SDL_Texture* source(const PictureRef& picture);
    // Ends a frame: every kCheckFrames frames, lets go the textures seen in
    // the last ones but not wanted themselves for kUnwantedFrames.
    void endFrame();
    static constexpr std::uint64_t kCheckFrames = 60;
    static constexpr std::uint64_t kUnwantedFrames = 180;
    // Smaller textures are kept: too little to win for a picture drawn again
    // (a ball falling into a pocket wants its own).
    static constexpr long kSmallestLetGo = 64 * 1024;
    // A 1 x 1 white texture: plain rectangles are drawn with it, tinted.
    SDL_Texture* white();
    std::uint64_t whiteId() const { return whiteId_; }

    // Drops the textures of pictures that are gone.
    void evictDead();
    // Drops every texture (the renderer lost them): pictures upload again,
    // drawing their bytes again where they let them go.
    void clear();

    int uploads() const { return uploads_; }
    // Textures let go while only their copies were drawn.
    int letGo() const { return letGo_; }
    // Textures destroyed so far: a texture's address may then be reused.
    std::uint64_t destroyed() const { return destroyed_; }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Picture> picture;
        Uploaded uploaded;
        std::uint64_t seen = 0, wanted = 0;  // frames: gathered; its texture itself asked for
    };
    Uploaded upload(const Picture& p);

    SDL_Renderer* renderer_;
    std::unordered_map<const Picture*, Entry> entries_;
    SDL_Texture* white_ = nullptr;
    std::uint64_t whiteId_ = 0;
    int uploads_ = 0;
    int letGo_ = 0;
    std::uint64_t destroyed_ = 0;
    std::uint64_t frame_ = 1;
};

}  // namespace platform::sdl
