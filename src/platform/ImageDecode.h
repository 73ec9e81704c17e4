#pragma once
// Turns downloaded banner bytes into RGBA pixels. Only PNG and JPEG are
// accepted, told apart by their leading bytes, and only those two decoders
// ever run: nothing is left to a library's own guess at the format, so a file
// that starts like a JPEG and goes on as an SVG or anything else is a broken
// JPEG, not a picture in another format. The size named in the header is
// checked against a cap before any decoder runs, so a hostile file cannot
// make us allocate a giant picture.
//
// The header parsing (ImageHeader.cpp) is plain code; the decoding itself is
// SDL_image's, in the SDL front end (sdl/ImageDecode.cpp).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedImage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // w * h * 4 bytes, rows top to bottom, R G B A in memory
};

enum class ImageFormat { Unknown, Png, Jpeg };

// Format by magic bytes; Unknown for everything but PNG and JPEG.
ImageFormat imageFormat(const std::vector<std::uint8_t>& bytes);

// Width and height as the file's header states them. False when the header is
// missing, truncated or malformed.
bool imageHeaderSize(const std::vector<std::uint8_t>& bytes, int& w, int& h);

// How many scans a JPEG has: every start-of-scan marker in its bytes. Each
// scan is another pass over the whole picture, so a progressive file that
// repeats its last scan thousands of times costs seconds of decoding in a
// few kilobytes. A marker is found wherever the decoder would find one (the
// coded data never holds FF DA), so the count is never below the decoder's.
int jpegScanCount(const std::vector<std::uint8_t>& bytes);

// Whether every chunk of a PNG lies within its bytes, up to IEND. A chunk that
// claims more than the file holds (a few hundred bytes claiming 288 MB) has
// the image library checksum that many bytes of nothing, for seconds.
bool pngChunksFit(const std::vector<std::uint8_t>& bytes);

struct DecodeLimits {
    // Larger pictures are refused before any pixel is decoded.
    int maxW = 4096, maxH = 4096;
    // When set, the result is scaled down (never up), keeping its aspect
    // ratio, to fit inside fitW x fitH: what is kept is no larger than what
    // is shown.
    int fitW = 0, fitH = 0;
    // A progressive JPEG has about ten scans; more than this is refused unread.
    int maxScans = 100;
};

// Needs no SDL_Init. On failure `out` is left empty and `error` says why.
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, const DecodeLimits& limits,
                 std::string* error = nullptr);
inline bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, int maxW = 4096,
                        int maxH = 4096, std::string* error = nullptr) {
    return decodeImage(bytes, out, DecodeLimits{maxW, maxH, 0, 0}, error);
}

// Box-filtered copy of an RGBA picture at ow x oh (each at most the source's).
// `pitch` is the source's bytes per row.
void shrinkRgba(const std::uint8_t* src, int w, int h, int pitch, int bytesPerPixel, std::uint8_t* dst, int ow,
                int oh);

}  // namespace platform
