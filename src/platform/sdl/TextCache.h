#pragma once
// Rasterised strings for the Renderer, through SDL2_ttf with DejaVu Sans
// (Latin and Cyrillic, UTF-8). A string is rendered white once per text,
// pixel size, boldness, wrap width and line alignment and then reused; the
// renderer tints it with colour and alpha modulation, so colour changes and
// fades never rasterise again. Entries unused for about two seconds of
// frames are dropped. Each font file is read into memory once per process
// and each pixel size opened once over those bytes and kept (a handful of
// sizes), so scene loads read no file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/Widgets.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform::sdl {

class TextCache {
public:
    // Single-line text; any other value is a wrap width in pixels (0 breaks
    // at "\n" only).
    static constexpr int kNoWrap = -1;
    static constexpr int kUnusedFrames = 120;  // ~2 s at 60 frames a second

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        std::uint64_t id = 0;  // names the contents in the renderer's frame signature
    };

    explicit TextCache(SDL_Renderer* renderer, std::string fontPath = SIXPOCKETS_FONT);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The rendered string, or null for empty text or a font failure.
    const Rendered* get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);
    // Ages the entries; call once after each drawn frame.
    void endFrame();
    // Drops the strings this frame did not use (a new scene). Before endFrame().
    void dropUnusedThisFrame();
    // Drops every rasterised string (the renderer lost its textures).
    void clear();

    int rasterCount() const { return rasterCount_; }
    size_t size() const { return entries_.size(); }
    size_t fontSizes() const { return fonts_.size(); }
    bool fontAvailable();

private:
    struct Key {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        int wrapWidth = kNoWrap;
        Align align = Align::Center;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    TTF_Font* font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    std::unordered_map<Key, Rendered, KeyHash> entries_;
    std::unordered_map<int, TTF_Font*> fonts_;  // pixel size * 2 + bold
    Key probe_;                            // reused, so a lookup allocates nothing
    std::uint64_t frame_ = 0;
    int rasterCount_ = 0;
    bool fontFailed_ = false;
};

}  // namespace platform::sdl
