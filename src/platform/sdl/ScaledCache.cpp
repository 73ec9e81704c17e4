#include "platform/sdl/ScaledCache.h"

#include <SDL.h>

#include <algorithm>

namespace platform::sdl {

namespace {
constexpr std::uint64_t kKeepFrames = 60;
// Copies up to this size, or up to the target's own size: a full-window
// picture (the felt, the wood) is worth its copy at any window size, since
// stretching it costs most of a frame; anything bigger than the target is
// never all on screen.
constexpr int kMaxSide = 2048;
}  // namespace

ScaledCache::ScaledCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        enabled_ = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    seen_.reserve(kSightings);
}

ScaledCache::~ScaledCache() { clear(); }

void ScaledCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    seen_.clear();
}

SDL_Texture* ScaledCache::get(std::uint64_t id, SDL_Texture* source, int w, int h) {
    if (!enabled_ || w <= 0 || h <= 0) return nullptr;
    Key key{id, w, h};
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.texture) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    if (!source) return nullptr;
    int tw = 0, th = 0;
    if (w > kMaxSide || h > kMaxSide) SDL_GetRendererOutputSize(renderer_, &tw, &th);
    if (w > std::max(kMaxSide, tw) || h > std::max(kMaxSide, th)) return nullptr;
    int sw = 0, sh = 0;
    SDL_QueryTexture(source, nullptr, nullptr, &sw, &sh);
    if (sw == w && sh == h) return nullptr;  // already 1:1
    if (it == entries_.end()) {
        auto sight = std::find_if(seen_.begin(), seen_.end(), [&](const Sighting& x) { return x.key == key; });
        if (sight == seen_.end()) {
            // First sight of this size: remember it, draw scaled this once.
            if (seen_.size() < kSightings) seen_.push_back({key, frame_, frame_});
            return nullptr;
        }
        if (sight->frame + 1 < frame_) sight->first = frame_;  // not in the frame before: afresh
        sight->frame = frame_;
        if (sight->frame - sight->first + 1 < kSteadyFrames) return nullptr;
        // The same size kSteadyFrames frames running: worth a copy.
        *sight = seen_.back();
        seen_.pop_back();
        it = entries_.emplace(key, Entry{nullptr, frame_}).first;
    }
    Entry& e = it->second;
    e.lastFrame = frame_;
    if (e.texture) return e.texture;
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_SetRenderTarget(renderer_, copy);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Raw pixels, alpha included: tint and blending apply when the copy is drawn.
    Uint8 r, g, b, a;
    SDL_BlendMode mode;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_GetTextureBlendMode(source, &mode);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    e.texture = copy;
    ++made_;
    return copy;
}

void ScaledCache::dropUnusedThisFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame != frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScaledCache::endFrame() {
    ++frame_;
    for (size_t i = 0; i < seen_.size();) {
        if (seen_[i].frame + 1 < frame_) {
            seen_[i] = seen_.back();
            seen_.pop_back();
        } else {
            ++i;
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame + kKeepFrames < frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
