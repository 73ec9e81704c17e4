#include "platform/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}

std::uint32_t be16(const Bytes& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 8) | std::uint32_t(b[at + 1]);
}

// Signature, then the IHDR chunk, which the format requires to come first.
bool pngSize(const Bytes& b, int& w, int& h) {
    if (b.size() < 24) return false;
    if (be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    const std::uint32_t width = be32(b, 16), height = be32(b, 20);
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return false;
    w = int(width);
    h = int(height);
    return true;
}

bool isStartOfFrame(std::uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first frame header. Every read is
// checked against the buffer's end, so truncated files just fail.
bool jpegSize(const Bytes& b, int& w, int& h) {
    std::size_t at = 2;  // past SOI
    for (;;) {
        if (at >= b.size() || b[at] != 0xFF) return false;
        while (at < b.size() && b[at] == 0xFF) ++at;  // fill bytes
        if (at >= b.size()) return false;
        const std::uint8_t marker = b[at++];
        if (marker == 0x00) return false;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data or end before any frame header
        if (at + 2 > b.size()) return false;
        const std::size_t length = be16(b, at);
        if (length < 2) return false;
        if (isStartOfFrame(marker)) {
            // length(2) precision(1) height(2) width(2)
            if (length < 7 || at + 7 > b.size()) return false;
            const std::uint32_t height = be16(b, at + 3), width = be16(b, at + 5);
            if (width == 0 || height == 0) return false;  // height from a later DNL: not supported
            w = int(width);
            h = int(height);
            return true;
        }
        at += length;
    }
}

bool fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
}

}  // namespace

ImageFormat imageFormat(const Bytes& bytes) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool imageHeaderSize(const Bytes& bytes, int& w, int& h) {
    switch (imageFormat(bytes)) {
        case ImageFormat::Png: return pngSize(bytes, w, h);
        case ImageFormat::Jpeg: return jpegSize(bytes, w, h);
        default: return false;
    }
}

bool decodeImage(const Bytes& bytes, DecodedImage& out, int maxW, int maxH, std::string* error) {
    out = DecodedImage{};
    const ImageFormat format = imageFormat(bytes);
    if (format == ImageFormat::Unknown) return fail(error, "not a PNG or JPEG image");
    int w = 0, h = 0;
    if (!imageHeaderSize(bytes, w, h)) return fail(error, "unreadable image header");
    if (w > maxW || h > maxH) {
        return fail(error, "image too large: " + std::to_string(w) + "x" + std::to_string(h));
    }
    if (bytes.size() > std::size_t(INT_MAX)) return fail(error, "image file too large");

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (rw == nullptr) return fail(error, SDL_GetError());
    // The type we detected, not SDL_image's own guess.
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, format == ImageFormat::Png ? "PNG" : "JPG");
    if (decoded == nullptr) return fail(error, std::string("cannot decode image: ") + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba == nullptr) return fail(error, std::string("cannot convert image: ") + SDL_GetError());

    // The decoder may disagree with the header (a second IHDR, a DNL marker).
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > maxW || rgba->h > maxH) {
        SDL_FreeSurface(rgba);
        return fail(error, "image too large");
    }
    out.w = rgba->w;
    out.h = rgba->h;
    out.rgba.resize(std::size_t(out.w) * std::size_t(out.h) * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = std::size_t(out.w) * 4;
    for (int y = 0; y < out.h; ++y) std::memcpy(&out.rgba[y * row], src + std::size_t(y) * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace platform
