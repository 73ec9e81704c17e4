#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/sdl/PictureCache.h"

namespace platform::sdl {
namespace {
constexpr int kMaxPixelSize = 400;
constexpr size_t kMaxFontBytes = 32 << 20;  // DejaVu Sans is under 1 MB

// DejaVu ships its bold face as a file of its own beside the regular one.
std::string boldFace(const std::string& regular) {
    auto dot = regular.rfind(".ttf");
    if (dot == std::string::npos) return "";
    std::string b = regular.substr(0, dot) + "-Bold.ttf";
    return files::exists(b) ? b : "";
}

// A font file's bytes, read once per process and shared by every size and
// every cache: FreeType then reads glyphs from memory, never from the file.
// Null when the file cannot be read.
const std::vector<std::uint8_t>* fontBytes(const std::string& path) {
    static std::unordered_map<std::string, std::optional<std::vector<std::uint8_t>>> read;
    auto it = read.find(path);
    if (it == read.end()) it = read.emplace(path, files::readBytes(path, kMaxFontBytes)).first;
    return it->second ? &*it->second : nullptr;
}
}  // namespace

size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    h ^= static_cast<size_t>(k.pixelSize) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<size_t>(k.wrapWidth + 7) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<size_t>(k.bold) << 1 | static_cast<size_t>(k.align) << 3;
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), regularPath_(std::move(fontPath)), boldPath_(boldFace(regularPath_)) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error(std::string("cannot start the font library: ") + TTF_GetError());
        fontFailed_ = true;
    }
}

void TextCache::clear() {
    for (auto& [k, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

TextCache::~TextCache() {
    clear();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

bool TextCache::fontAvailable() { return font(24, false) != nullptr; }

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    if (fontFailed_) return nullptr;
    int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    bool ownBold = bold && !boldPath_.empty();
    const std::string& path = ownBold ? boldPath_ : regularPath_;
    const std::vector<std::uint8_t>* bytes = fontBytes(path);
    TTF_Font* f = nullptr;
    if (bytes && !bytes->empty()) {
        // The stream only reads the shared bytes; closing the font closes the stream.
        f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, pixelSize);
    }
    if (!f) {
        log::error("cannot open font " + path + ": " + (bytes ? TTF_GetError() : "cannot read the file"));
        fontFailed_ = true;  // one line, not one a frame
        return nullptr;
    }
    if (bold && !ownBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

const TextCache::Rendered* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                          Align align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // Only lines of more than one row depend on the alignment.
    if (wrapWidth == kNoWrap && text.find('\n') != std::string::npos) wrapWidth = 0;
    if (wrapWidth == kNoWrap) align = Align::Left;
    probe_.text.assign(text);
    probe_.pixelSize = pixelSize;
    probe_.bold = bold;
    probe_.wrapWidth = wrapWidth;
    probe_.align = align;
    auto it = entries_.find(probe_);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }

    Rendered r;
    r.lastUsed = frame_;
    if (TTF_Font* f = font(pixelSize, bold)) {
        ++rasterCount_;
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = nullptr;
        if (wrapWidth == kNoWrap) {
            s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
        } else {
            TTF_SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
            s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth));
        }
        if (s) {
            r.texture = SDL_CreateTextureFromSurface(renderer_, s);
            r.width = s->w;
            r.height = s->h;
            r.id = newContentId();
            SDL_FreeSurface(s);
            if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A failed string is remembered too, so it is not retried every frame.
    auto [pos, added] = entries_.emplace(probe_, r);
    (void)added;
    return pos->second.texture ? &pos->second : nullptr;
}

void TextCache::dropUnusedThisFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed != frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return;  // a sweep twice a second is plenty
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kUnusedFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
