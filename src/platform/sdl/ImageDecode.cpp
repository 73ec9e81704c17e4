// Banner decoding with SDL_image's PNG and JPEG loaders only, never its
// format detection: IMG_Load* would look at the content and happily render
// an SVG (or a TGA, a TIFF, ...) hidden behind a JPEG's first bytes.
#include "platform/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

bool fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
}

struct SurfaceGuard {
    SDL_Surface* s;
    ~SurfaceGuard() {
        if (s) SDL_FreeSurface(s);
    }
};

// The largest size no bigger than w x h that fits inside the box, same aspect.
void fitInside(int w, int h, int fitW, int fitH, int& ow, int& oh) {
    ow = w;
    oh = h;
    if (fitW <= 0 || fitH <= 0 || (w <= fitW && h <= fitH)) return;
    const double k = std::min(double(fitW) / w, double(fitH) / h);
    ow = std::clamp(int(std::lround(w * k)), 1, std::min(w, fitW));
    oh = std::clamp(int(std::lround(h * k)), 1, std::min(h, fitH));
}

}  // namespace

bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, const DecodeLimits& limits,
                 std::string* error) {
    out = DecodedImage{};
    const ImageFormat format = imageFormat(bytes);
    if (format == ImageFormat::Unknown) return fail(error, "not a PNG or JPEG image");
    int w = 0, h = 0;
    if (!imageHeaderSize(bytes, w, h)) return fail(error, "unreadable image header");
    if (w > limits.maxW || h > limits.maxH) {
        return fail(error, "image too large: " + std::to_string(w) + "x" + std::to_string(h));
    }
    if (bytes.size() > std::size_t(INT_MAX)) return fail(error, "image file too large");
    if (format == ImageFormat::Jpeg)
        if (int scans = jpegScanCount(bytes); scans > limits.maxScans)
            return fail(error, "too many scans: " + std::to_string(scans));
    if (format == ImageFormat::Png && !pngChunksFit(bytes)) return fail(error, "cannot decode image: a chunk runs past the end of the file");

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (rw == nullptr) return fail(error, SDL_GetError());
    SurfaceGuard decoded{format == ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw)};
    SDL_RWclose(rw);
    if (decoded.s == nullptr) return fail(error, std::string("cannot decode image: ") + IMG_GetError());
    // The decoder may disagree with the header (a DNL marker); its word counts.
    if (decoded.s->w <= 0 || decoded.s->h <= 0 || decoded.s->w > limits.maxW || decoded.s->h > limits.maxH)
        return fail(error, "image too large");

    // RGBA and RGB are read as they are; anything else (palette, grey,
    // 16-bit) is first converted to RGBA.
    SurfaceGuard converted{nullptr};
    SDL_Surface* src = decoded.s;
    int bpp = 0;
    if (src->format->format == SDL_PIXELFORMAT_RGBA32) bpp = 4;
    else if (src->format->format == SDL_PIXELFORMAT_RGB24) bpp = 3;
    else {
        converted.s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
        if (converted.s == nullptr) return fail(error, std::string("cannot convert image: ") + SDL_GetError());
        SDL_FreeSurface(decoded.s);
        decoded.s = nullptr;
        src = converted.s;
        bpp = 4;
    }

    int ow = 0, oh = 0;
    fitInside(src->w, src->h, limits.fitW, limits.fitH, ow, oh);
    out.w = ow;
    out.h = oh;
    out.rgba.resize(std::size_t(ow) * std::size_t(oh) * 4);
    SDL_LockSurface(src);
    const auto* pixels = static_cast<const std::uint8_t*>(src->pixels);
    if (ow == src->w && oh == src->h && bpp == 4) {
        const std::size_t row = std::size_t(ow) * 4;
        for (int y = 0; y < oh; ++y) std::memcpy(&out.rgba[std::size_t(y) * row], pixels + std::size_t(y) * src->pitch, row);
    } else {
        shrinkRgba(pixels, src->w, src->h, src->pitch, bpp, out.rgba.data(), ow, oh);
    }
    SDL_UnlockSurface(src);
    return true;
}

}  // namespace platform
