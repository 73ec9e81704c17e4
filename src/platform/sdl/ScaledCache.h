#pragma once
// Pre-scaled copies of pictures for the software renderer, where a scaled
// blit costs many times a plain one (the felt and the wood frame alone took
// 6 of 9 ms a frame at 540 x 960). A texture drawn unrotated at the same
// pixel size in two frames running is scaled once into a texture of exactly
// that size, which is then blitted 1:1. Sizes that change every frame (a
// tween) are never cached, and cost no allocation either: a size is only
// remembered in a fixed list while it shows up frame after frame. A copy is
// made once a size was drawn kSteadyFrames frames running: a clip's frames
// (24 a second, each on screen two or three frames) are drawn scaled, not
// copied once each and dropped.
// Copies go up to 2048 pixels a side, or up to the target's size beyond
// that (a full-window picture in a tall window).
// Copies are named by the contents they show (the picture's or text's
// content id, never reused), not by the source texture: a copy outlives its
// source, which the picture cache may let go while the copy stands in.
// Hardware renderers scale for free: off there.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform::sdl {

class ScaledCache {
public:
    explicit ScaledCache(SDL_Renderer* renderer);
    ~ScaledCache();
    ScaledCache(const ScaledCache&) = delete;
    ScaledCache& operator=(const ScaledCache&) = delete;

    // A texture of exactly w x h pixels showing contents `id` (the texture
    // `source`), or null: then draw the source scaled as usual. With no
    // source (let go), only a copy already made is found.
    SDL_Texture* get(std::uint64_t id, SDL_Texture* source, int w, int h);
    // Ends a frame; copies unused for a second are dropped.
    void endFrame();
    // Drops the copies this frame did not use (a new scene: the last one's
    // copies would only add to the new one's at the peak). Before endFrame().
    void dropUnusedThisFrame();
    // Forgets every copy (the renderer lost its textures).
    void clear();
    // Copies made so far.
    std::uint64_t made() const { return made_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Key {
        std::uint64_t id;
        int w, h;
        bool operator==(const Key& o) const { return id == o.id && w == o.w && h == o.h; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.id) ^ (static_cast<std::size_t>(k.w) * 73856093u) ^
                   (static_cast<std::size_t>(k.h) * 19349663u);
        }
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastFrame = 0;
    };

    // Sizes seen in this frame or the last, not yet cached: since `first`, up to `frame`.
    struct Sighting {
        Key key;
        std::uint64_t first, frame;
    };
    static constexpr std::size_t kSightings = 64;

public:
    static constexpr std::uint64_t kSteadyFrames = 4;

private:

    SDL_Renderer* renderer_;
    bool enabled_ = false;
    std::uint64_t frame_ = 1;
    std::uint64_t made_ = 0;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::vector<Sighting> seen_;
};

}  // namespace platform::sdl
