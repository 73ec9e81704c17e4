/*
 * Uploads pictures as SDL textures on demand and decides how long each texture stays. get()
 * returns the stored upload, whose texture may be null while its id lives on; source() uploads
 * such a texture again under the old id. Both stamp the current frame into the entry, and
 * endFrame() advances that frame and compares the stamps to choose what to let go.
 */
#include "platform/sdl/PictureCache.h"

#include <SDL.h>

#include "platform/Log.h"

namespace platform::sdl {

// Counts from 1, which leaves id 0 to mark an upload that failed; source() relies on that.
std::uint64_t newContentId() {
    static std::uint64_t next = 0;
    return ++next;
}

PictureCache::PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

PictureCache::~PictureCache() { clear(); }

void PictureCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.uploaded.texture) SDL_DestroyTexture(e.uploaded.texture);
    destroyed_ += entries_.size();
    entries_.clear();
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
}

PictureCache::Uploaded PictureCache::upload(const Picture& p) {
    ++uploads_;
    Uploaded out;
    size_t need = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
    const auto& rgba = p.pixels();
    // A negative size wraps in `need`, so the signs are tested as well as the byte count.
    if (p.width <= 0 || p.height <= 0 || rgba.size() < need) {
        log::error("picture " + p.name + " has no pixels to draw");
        return out;
    }
    // RGBA32 is R, G, B, A in memory order on every byte order, as Picture stores them.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t) {
        log::error("cannot make a texture for " + p.name + ": " + SDL_GetError());
        p.releasePixels();
        return out;
    }
    SDL_UpdateTexture(t, nullptr, rgba.data(), p.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    out.texture = t;
    out.id = newContentId();
    out.opaque = true;
    // Looks at the alpha bytes, at offsets 3, 7, 11 and so on. This has to finish before
    // releasePixels(), because rgba refers to the picture's own bytes.
    for (size_t i = 3; i < need; i += 4)
        if (rgba[i] != 255) {
            out.opaque = false;
            break;
        }
    p.releasePixels();
    return out;
}

PictureCache::Uploaded PictureCache::get(const PictureRef& picture) {
    if (!picture) return {};
    auto it = entries_.find(picture.get());
    if (it != entries_.end()) {
        if (!it->second.picture.expired()) {
            it->second.seen = frame_;
            return it->second.uploaded;
        }
        // Another picture now lives where a dead one was.
        if (it->second.uploaded.texture) SDL_DestroyTexture(it->second.uploaded.texture);
        ++destroyed_;
        entries_.erase(it);
    }
    // A failed upload is stored too, with id 0, so a bad picture is not tried and logged again
    // each frame.
    Entry e{picture, upload(*picture), frame_, frame_};
    entries_.emplace(picture.get(), e);
    return e.uploaded;
}

SDL_Texture* PictureCache::source(const PictureRef& picture) {
    if (!picture) return nullptr;
    Uploaded up = get(picture);
    auto& e = entries_.find(picture.get())->second;
    e.wanted = frame_;
    if (up.texture || up.id == 0) return up.texture;
    // Let go while a copy stood in: the same contents again, under the same id.
    Uploaded again = upload(*picture);
    if (again.texture) again.id = up.id;
    e.uploaded = again;
    return again.texture;
}

void PictureCache::endFrame() {
    if (++frame_ % kCheckFrames != 0) return;
    for (auto& [key, e] : entries_) {
        if (!e.uploaded.texture || e.picture.expired()) continue;
        auto pic = e.picture.lock();
        if (static_cast<long>(pic->width) * pic->height * 4 < kSmallestLetGo) continue;
        // At frame 240, a texture gathered at frame 180 or later but last wanted itself at frame
        // 60 or earlier is let go; the entry stays, with its id and opaque flag.
        if (e.seen + kCheckFrames < frame_ || e.wanted + kUnwantedFrames > frame_) continue;
        SDL_DestroyTexture(e.uploaded.texture);
        e.uploaded.texture = nullptr;
        ++letGo_;
    }
}

SDL_Texture* PictureCache::white() {
    if (!white_) {
        white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (white_) {
            const Uint8 px[4] = {255, 255, 255, 255};
            SDL_UpdateTexture(white_, nullptr, px, 4);
            SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
            whiteId_ = newContentId();
        }
    }
    return white_;
}

void PictureCache::evictDead() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.picture.expired()) {
            if (it->second.uploaded.texture) SDL_DestroyTexture(it->second.uploaded.texture);
            ++destroyed_;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
