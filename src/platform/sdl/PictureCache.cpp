#include "platform/sdl/PictureCache.h"

#include <SDL.h>

#include "platform/Log.h"

namespace platform::sdl {

PictureCache::PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

PictureCache::~PictureCache() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* PictureCache::upload(const Picture& p) {
    ++uploads_;
    size_t need = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < need) {
        log::error("picture " + p.name + " has no pixels to draw");
        return nullptr;
    }
    // RGBA32 is R, G, B, A in memory order on every byte order, as Picture stores them.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t) {
        log::error("cannot make a texture for " + p.name + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, p.rgba.data(), p.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* PictureCache::texture(const PictureRef& picture) {
    if (!picture) return nullptr;
    auto it = entries_.find(picture.get());
    if (it != entries_.end()) {
        if (!it->second.picture.expired()) return it->second.texture;
        // Another picture now lives where a dead one was.
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        ++destroyed_;
        entries_.erase(it);
    }
    Entry e{picture, upload(*picture)};
    entries_.emplace(picture.get(), e);
    return e.texture;
}

SDL_Texture* PictureCache::white() {
    if (!white_) {
        white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (white_) {
            const Uint8 px[4] = {255, 255, 255, 255};
            SDL_UpdateTexture(white_, nullptr, px, 4);
            SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
        }
    }
    return white_;
}

void PictureCache::evictDead() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.picture.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            ++destroyed_;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
