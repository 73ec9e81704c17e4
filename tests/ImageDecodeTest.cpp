// Banner picture decoding: real PNG and JPEG files made here with SDL_image,
// and the malformed or hostile inputs a server could send instead.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/promo-server/PngEncoder.h"
#include "platform/ImageDecode.h"
#include "support/HostilePictures.h"

using platform::decodeImage;
using platform::DecodedImage;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A w x h picture whose pixels all differ, alpha included.
SDL_Surface* makeSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = std::uint8_t(40 * x + 1);
            row[x * 4 + 1] = std::uint8_t(70 * y + 2);
            row[x * 4 + 2] = std::uint8_t(x * y + 3);
            row[x * 4 + 3] = std::uint8_t(255 - 20 * (x + y));
        }
    }
    return s;
}

enum class Kind { Png, Jpeg };

Bytes encode(SDL_Surface* surface, Kind kind) {
    std::vector<std::uint8_t> buffer(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    const int rc = kind == Kind::Png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 95);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    buffer.resize(rc == 0 && size > 0 ? std::size_t(size) : 0);
    return buffer;
}

Bytes encodeSolid(int w, int h, Kind kind, std::uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    Bytes bytes = encode(s, kind);
    SDL_FreeSurface(s);
    return bytes;
}

// A PNG signature and IHDR chunk, nothing after.
Bytes pngHeader(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
    }
    for (std::uint8_t v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v);  // depth, colour type, ..., CRC
    return b;
}

TEST(ImageDecodeTest, PngKeepsEveryPixelAndItsAlpha) {
    SDL_Surface* s = makeSurface(5, 3);
    const Bytes png = encode(s, Kind::Png);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeImage(png, image, 4096, 4096, &error)) << error;
    ASSERT_EQ(image.w, 5);
    ASSERT_EQ(image.h, 3);
    ASSERT_EQ(image.rgba.size(), 5u * 3u * 4u);
    for (int y = 0; y < 3; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < 5 * 4; ++i) EXPECT_EQ(image.rgba[y * 20 + i], row[i]) << "y " << y << " byte " << i;
    }
    SDL_FreeSurface(s);
}

// The development server's own encoder: its pictures must reach the game intact,
// also when the pixel data spans several stored deflate blocks.
TEST(ImageDecodeTest, PromoServerPngsDecodeExactly) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{300, 70}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Bytes rgba(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 7 + i / 1000);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeImage(promo::encodePng(w, h, rgba), image, 4096, 4096, &error)) << error;
        EXPECT_EQ(image.w, w);
        EXPECT_EQ(image.h, h);
        EXPECT_EQ(image.rgba, rgba);
    }
}

TEST(ImageDecodeTest, JpegDecodesToOpaqueRgba) {
    const Bytes jpeg = encodeSolid(37, 23, Kind::Jpeg, 0xD02010FF);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeImage(jpeg, image, 4096, 4096, &error)) << error;
    ASSERT_EQ(image.w, 37);
    ASSERT_EQ(image.h, 23);
    ASSERT_EQ(image.rgba.size(), 37u * 23u * 4u);
    const std::uint8_t* centre = &image.rgba[(11 * 37 + 18) * 4];
    EXPECT_NEAR(centre[0], 0xD0, 8);
    EXPECT_NEAR(centre[1], 0x20, 8);
    EXPECT_NEAR(centre[2], 0x10, 8);
    EXPECT_EQ(centre[3], 255);
}

TEST(ImageDecodeTest, HeaderSizeIsReadWithoutDecoding) {
    int w = 0, h = 0;
    ASSERT_TRUE(platform::imageHeaderSize(encodeSolid(37, 23, Kind::Jpeg, 0xFFFFFFFF), w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    ASSERT_TRUE(platform::imageHeaderSize(pngHeader(100000, 3), w, h));
    EXPECT_EQ(w, 100000);
    EXPECT_EQ(h, 3);
}

TEST(ImageDecodeTest, SizeCapIsInclusive) {
    struct Case {
        Kind kind;
        int maxW, maxH;
        bool ok;
    };
    const Case cases[] = {
        {Kind::Png, 37, 23, true},   {Kind::Png, 36, 23, false},  {Kind::Png, 37, 22, false},
        {Kind::Jpeg, 37, 23, true},  {Kind::Jpeg, 36, 23, false}, {Kind::Jpeg, 37, 22, false},
    };
    const Bytes png = encodeSolid(37, 23, Kind::Png, 0x102030FF);
    const Bytes jpeg = encodeSolid(37, 23, Kind::Jpeg, 0x102030FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == Kind::Png ? "png " : "jpeg ") << c.maxW << "x" << c.maxH);
        DecodedImage image;
        std::string error;
        EXPECT_EQ(decodeImage(c.kind == Kind::Png ? png : jpeg, image, c.maxW, c.maxH, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
            EXPECT_TRUE(image.rgba.empty());
            EXPECT_EQ(image.w, 0);
        }
    }
}

TEST(ImageDecodeTest, HugeClaimedSizeIsRefusedBeforeDecoding) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decodeImage(pngHeader(100000, 100000), image, 4096, 4096, &error));
    EXPECT_EQ(error, "image too large: 100000x100000");
    EXPECT_TRUE(image.rgba.empty());
}

// Found by the picture fuzzer: 326 bytes whose tRNS chunk claims 288 MB
// took the image library 14 s of checksumming nothing. Refused unread; a
// whole picture and one with bytes after its end still decode.
TEST(ImageDecodeTest, APngChunkLongerThanTheFileIsRefusedUnread) {
    const Bytes good = encodeSolid(9, 7, Kind::Png, 0x336699FF);
    Bytes claims = good;
    claims[33] = 0x12;  // the chunk after IHDR claims 0x12xxxxxx bytes
    Bytes trailing = good;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    struct Case {
        const char* what;
        const Bytes& bytes;
        bool decodes;
    } cases[] = {{"whole", good, true}, {"bytes after IEND", trailing, true}, {"a chunk longer than the file", claims, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::pngChunksFit(c.bytes), c.decodes) << c.what;
        DecodedImage image;
        std::string error;
        EXPECT_EQ(decodeImage(c.bytes, image, 4096, 4096, &error), c.decodes) << c.what << ": " << error;
        if (!c.decodes) {
            EXPECT_EQ(error, "cannot decode image: a chunk runs past the end of the file");
        }
    }
}

TEST(ImageDecodeTest, OtherFormatsAndJunkAreRefused) {
    SDL_Surface* s = makeSurface(4, 4);
    std::vector<std::uint8_t> bmp(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(bmp.data(), int(bmp.size()));
    ASSERT_EQ(SDL_SaveBMP_RW(s, rw, 0), 0);
    bmp.resize(std::size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!'}},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ';'}},
        {"bmp (a real one)", bmp},
        {"png signature only", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"png with zero width", pngHeader(0, 10)},
        {"png header without data", pngHeader(10, 10)},
        {"jpeg start only", Bytes{0xFF, 0xD8, 0xFF}},
        {"jpeg segment longer than the file", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 'J', 'F', 'I', 'F'}},
        {"jpeg scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x00}},
        {"jpeg zero segment length", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xC0}},
        {"jpeg frame of zero height", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 0, 0, 16, 1, 1, 0x11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes, image, 4096, 4096, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.rgba.empty());
    }
}

// Every prefix of real files: none may read past its end (run under ASan),
// and any prefix that stops inside the header fails.
TEST(ImageDecodeTest, TruncatedFilesNeverReadOutOfBounds) {
    const Bytes files[] = {encodeSolid(9, 7, Kind::Png, 0x336699FF), encodeSolid(9, 7, Kind::Jpeg, 0x336699FF)};
    for (const Bytes& full : files) {
        // Where the size fields end: IHDR for PNG, the frame header for JPEG.
        std::size_t headerEnd = 24;
        if (full[0] == 0xFF) {
            for (std::size_t i = 2; i + 1 < full.size(); ++i) {
                if (full[i] == 0xFF && full[i + 1] == 0xC0) {
                    headerEnd = i + 9;
                    break;
                }
            }
        }
        for (std::size_t n = 0; n < full.size(); ++n) {
            const Bytes prefix(full.begin(), full.begin() + std::ptrdiff_t(n));
            int w = 0, h = 0;
            const bool sized = platform::imageHeaderSize(prefix, w, h);
            EXPECT_EQ(sized, n >= headerEnd) << "prefix " << n;
            DecodedImage image;
            if (n < headerEnd) EXPECT_FALSE(decodeImage(prefix, image)) << "prefix " << n;
            else decodeImage(prefix, image);
        }
    }
}

// A JPEG's first bytes and a frame header of a small size, then another
// format: the image library would recognise the rest and decode it as that
// format (an SVG rendered at 16000 x 16000 took 2.1 GB); only the JPEG
// decoder may run, and it fails.
// No NUL byte anywhere: the library's SVG check reads the start as a C string.
Bytes jpegFront() {
    // Start of image, then a frame header of length 257 claiming 257 x 257.
    return Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x01, 0x01, 8, 0x01, 0x01, 0x01, 0x01, 1, 1, 0x11, 1};
}

Bytes withTail(Bytes front, const std::string& tail) {
    front.insert(front.end(), tail.begin(), tail.end());
    return front;
}

TEST(ImageDecodeTest, OtherFormatsBehindAPngOrJpegStartAreNeverDecoded) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">";
    svg += "<rect width=\"16000\" height=\"16000\" fill=\"red\"/></svg>";
    int w = 0, h = 0;
    ASSERT_TRUE(platform::imageHeaderSize(withTail(jpegFront(), svg), w, h));
    EXPECT_EQ(w, 257);
    EXPECT_EQ(h, 257);
    while (svg.size() < 399 - jpegFront().size()) svg += ' ';
    Bytes png = pngHeader(257, 257);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"svg behind a jpeg frame header", withTail(jpegFront(), svg)},
        {"svg behind a png header", withTail(png, svg)},
    };
    EXPECT_EQ(cases[0].bytes.size(), 399u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes, image, 4096, 4096, &error));
        // Refused by the JPEG or PNG decoder itself, not decoded as something else and then found too large.
        EXPECT_NE(error.find("cannot decode image"), std::string::npos) << error;
        EXPECT_TRUE(image.rgba.empty());
    }
}

TEST(ImageDecodeTest, APictureShrinksToFitTheBoxKeepingItsAspect) {
    struct Case {
        int w, h, fitW, fitH, outW, outH;
    };
    const Case cases[] = {
        {400, 100, 100, 100, 100, 25}, {100, 400, 100, 100, 25, 100}, {2048, 2048, 435, 525, 435, 435},
        {300, 200, 600, 600, 300, 200},  // never enlarged
        {5000, 1, 10, 10, 10, 1},         // never below one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.fitW << "x" << c.fitH);
        for (Kind kind : {Kind::Png, Kind::Jpeg}) {
            DecodedImage image;
            std::string error;
            ASSERT_TRUE(decodeImage(encodeSolid(c.w, c.h, kind, 0x4080C0FF), image,
                                    platform::DecodeLimits{8192, 8192, c.fitW, c.fitH}, &error))
                << error;
            EXPECT_EQ(image.w, c.outW);
            EXPECT_EQ(image.h, c.outH);
            ASSERT_EQ(image.rgba.size(), std::size_t(c.outW) * c.outH * 4);
            EXPECT_NEAR(image.rgba[0], 0x40, 6);
            EXPECT_NEAR(image.rgba[2], 0xC0, 6);
            EXPECT_EQ(image.rgba[3], 255);
        }
    }
}

TEST(ImageDecodeTest, ShrinkingAveragesTheCoveredPixels) {
    // Left half black, right half white, alpha 0 and 200: 4 x 2 into 2 x 1.
    const std::uint8_t src[2][4][4] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 200}, {255, 255, 255, 200}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 200}, {255, 255, 255, 200}},
    };
    std::uint8_t out[2 * 4] = {};
    platform::shrinkRgba(&src[0][0][0], 4, 2, 16, 4, out, 2, 1);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 200}));
    // RGB rows with padding, 3 x 1 into 1 x 1: the mean, opaque.
    const std::uint8_t rgb[12] = {30, 60, 90, 60, 90, 120, 90, 120, 150, 0xEE, 0xEE, 0xEE};
    platform::shrinkRgba(rgb, 3, 1, 12, 3, out, 1, 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{60, 90, 120, 255}));
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each scan is a pass over the whole picture: a progressive file that repeats
// its last scan is refused unread once it has more than 100, and decodes up
// to that (one DC scan and 99 AC scans here).
TEST(ImageDecodeTest, AJpegWithMoreThanAHundredScansIsRefusedUnread) {
    struct Case {
        int side, acScans;
        bool ok;
    };
    const Case cases[] = {{64, 1, true}, {64, 99, true}, {64, 100, false}, {2048, 20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " side, AC scans " + std::to_string(c.acScans));
        const Bytes jpeg = bytesOf(support::pictures::progressiveJpeg(c.side, c.acScans));
        EXPECT_EQ(platform::jpegScanCount(jpeg), c.acScans + 1);
        DecodedImage image;
        std::string error;
        ASSERT_EQ(decodeImage(jpeg, image, 4096, 4096, &error), c.ok) << error;
        if (c.ok) {
            ASSERT_EQ(image.w, c.side);
            EXPECT_NEAR(image.rgba[0], 128, 2) << "mid grey";
        } else {
            EXPECT_EQ(error, "too many scans: " + std::to_string(c.acScans + 1));
            EXPECT_TRUE(image.rgba.empty());
        }
    }
    // Fill bytes before a marker do not hide it.
    EXPECT_EQ(platform::jpegScanCount(Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xDA, 0x00, 0xFF, 0x00, 0xFF, 0xDA}), 2);
}

// The other hand-made pictures: each decodes to a picture inside the box or
// is refused with a reason; the side chunks and the image data that inflate
// to hundreds of megabytes cost no more than the picture the header states.
TEST(ImageDecodeTest, HandMadeHostilePicturesDecodeWithinTheBoxOrAreRefused) {
    for (const auto& p : support::pictures::all(false)) {
        SCOPED_TRACE(p.name);
        DecodedImage image;
        std::string error;
        const bool ok = decodeImage(bytesOf(p.bytes), image, platform::DecodeLimits{2048, 2048, 435, 525}, &error);
        const std::string name = p.name;
        const bool mustDecode = name == "scans_100.jpg" || name == "cmyk.jpg" || name == "interlaced.png" ||
                                name == "png16.png" || name == "palette_trns.png";
        if (mustDecode) {
            EXPECT_TRUE(ok) << error;
        }
        if (ok) {
            EXPECT_GE(image.w, 1);
            EXPECT_LE(image.w, 435);
            EXPECT_LE(image.h, 525);
            EXPECT_EQ(image.rgba.size(), std::size_t(image.w) * image.h * 4);
        } else {
            EXPECT_FALSE(error.empty());
        }
        std::printf("%s: %zu bytes, %s\n", p.name, p.bytes.size(),
                    ok ? (std::to_string(image.w) + "x" + std::to_string(image.h)).c_str() : error.c_str());
        if (name == "palette_trns.png" && ok) {
            EXPECT_EQ(image.rgba[3], 0) << "the first palette entry is transparent";
        }
    }
}

}  // namespace
