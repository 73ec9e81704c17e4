#include "platform/ImageDecode.h"

#include <algorithm>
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

}  // namespace

ImageFormat imageFormat(const Bytes& bytes) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

int jpegScanCount(const Bytes& b) {
    int scans = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        if (b[i] != 0xFF) continue;
        std::size_t j = i + 1;
        while (j < b.size() && b[j] == 0xFF) ++j;  // fill bytes before a marker
        if (j < b.size() && b[j] == 0xDA) ++scans;
        i = j - 1;
    }
    return scans;
}

bool pngChunksFit(const Bytes& b) {
    std::size_t at = 8;  // past the signature
    while (at + 8 <= b.size()) {
        const std::uint32_t length = be32(b, at);
        if (length > 0x7FFFFFFFu || length > b.size() - at - 8 || b.size() - at - 8 - length < 4) return false;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
        at += 12 + std::size_t(length);  // length, type, data, checksum
    }
    return at == b.size();  // cut exactly between chunks: the decoder says what it makes of it
}

bool imageHeaderSize(const Bytes& bytes, int& w, int& h) {
    switch (imageFormat(bytes)) {
        case ImageFormat::Png: return pngSize(bytes, w, h);
        case ImageFormat::Jpeg: return jpegSize(bytes, w, h);
        default: return false;
    }
}

namespace {
// One band of source rows into one output row; BPP known at compile time so
// the inner loop is four (or three) adds per source pixel and nothing else.
template <int BPP>
void addBand(const std::uint8_t* src, std::size_t pitch, int w, int rows, const int* column, std::uint32_t* sums) {
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* p = src + std::size_t(r) * pitch;
        for (int x = 0; x < w; ++x, p += BPP) {
            std::uint32_t* s = sums + std::size_t(column[x]) * 4;
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
            if constexpr (BPP == 4) s[3] += p[3];
        }
    }
}
}  // namespace

// Each output pixel is the plain mean of the source pixels it covers; RGB
// sources get an opaque alpha. Every source pixel is read once.
void shrinkRgba(const std::uint8_t* src, int w, int h, int pitch, int bpp, std::uint8_t* dst, int ow, int oh) {
    const auto outW = static_cast<std::size_t>(ow);
    std::vector<std::uint32_t> sums(outW * 4);
    // Output column of each source column, and how many source columns each output column takes.
    std::vector<int> column(static_cast<std::size_t>(w));
    std::vector<std::uint32_t> width(outW);
    for (int x = 0; x < w; ++x) {
        column[std::size_t(x)] = int(std::int64_t(x) * ow / w);
        ++width[std::size_t(column[std::size_t(x)])];
    }
    int sy = 0;
    for (int oy = 0; oy < oh; ++oy) {
        const int rowEnd = int(std::int64_t(oy + 1) * h / oh);
        const int rows = rowEnd - sy;
        std::fill(sums.begin(), sums.end(), 0u);
        const std::uint8_t* band = src + std::size_t(sy) * std::size_t(pitch);
        if (bpp == 4) addBand<4>(band, std::size_t(pitch), w, rows, column.data(), sums.data());
        else addBand<3>(band, std::size_t(pitch), w, rows, column.data(), sums.data());
        sy = rowEnd;
        std::uint8_t* out = dst + std::size_t(oy) * outW * 4;
        for (std::size_t ox = 0; ox < outW; ++ox) {
            const std::uint32_t n = std::max<std::uint32_t>(1, width[ox] * std::uint32_t(rows));
            for (std::size_t k = 0; k < 3; ++k) out[ox * 4 + k] = std::uint8_t((sums[ox * 4 + k] + n / 2) / n);
            out[ox * 4 + 3] = bpp == 4 ? std::uint8_t((sums[ox * 4 + 3] + n / 2) / n) : 255;
        }
    }
}

}  // namespace platform
