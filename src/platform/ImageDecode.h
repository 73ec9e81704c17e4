#pragma once
// Turns downloaded banner bytes into RGBA pixels. Only PNG and JPEG are
// accepted, told apart by their leading bytes, and the size named in the
// header is checked against a cap before any decoder runs, so a hostile file
// cannot make us allocate a giant picture.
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

// Needs no SDL_Init. On failure `out` is left empty and `error` says why.
bool decodeImage(const std::vector<std::uint8_t>& bytes, DecodedImage& out, int maxW = 4096,
                 int maxH = 4096, std::string* error = nullptr);

}  // namespace platform
