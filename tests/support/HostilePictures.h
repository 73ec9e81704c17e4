#pragma once
// Pictures made by hand to hurt a decoder, for the hostile server, the tests
// and the picture fuzz corpus: a progressive JPEG whose last scan repeats,
// a CMYK JPEG, and PNGs with huge compressed side chunks, interlacing,
// 16-bit samples, a palette with transparency, or image data that inflates
// far beyond what its header promises. Each is a few KB to a few hundred KB
// on the wire.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace support::pictures {

using Bytes = std::string;

namespace detail {

inline void be16(Bytes& out, unsigned v) {
    out += char(v >> 8);
    out += char(v & 0xFF);
}
inline void be32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}
inline void segment(Bytes& out, unsigned marker, const Bytes& body) {
    out += char(0xFF);
    out += char(marker);
    be16(out, unsigned(body.size() + 2));
    out += body;
}

// Entropy-coded bits, MSB first, with the 0xFF byte stuffing JPEG wants.
struct Bits {
    Bytes out;
    unsigned acc = 0;
    int n = 0;
    void put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++n == 8) flush();
        }
    }
    void flush() {
        out += char(acc);
        if ((acc & 0xFF) == 0xFF) out += char(0);
        acc = 0;
        n = 0;
    }
    Bytes done() {
        if (n > 0) put(0xFF, 8 - n);  // pad with ones
        return out;
    }
};

inline Bytes quantTable() {
    Bytes b(1, char(0));  // 8-bit table 0
    b.append(64, char(1));
    return b;
}
// Table class/id, then one length count per code length 1..16, then symbols.
inline Bytes huffTable(unsigned classId, const std::vector<int>& counts, const Bytes& symbols) {
    Bytes b(1, char(classId));
    for (int i = 0; i < 16; ++i) b += char(i < int(counts.size()) ? counts[size_t(i)] : 0);
    return b + symbols;
}

// A deflate stream fed piece by piece, so a picture of many megabytes is
// made without ever holding its raw bytes (a test's peak memory counts).
struct Deflater {
    z_stream z{};
    Bytes out;
    Deflater() { deflateInit(&z, 9); }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    void feed(const char* data, std::size_t n, int flush = Z_NO_FLUSH) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(n);
        unsigned char buf[1 << 14];
        do {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    Bytes finish() {
        feed(nullptr, 0, Z_FINISH);
        return std::move(out);
    }
};

// `n` zero bytes, deflated.
inline Bytes zlibOfZeros(std::size_t n) {
    static const std::string zeros(1 << 16, '\0');
    Deflater d;
    for (std::size_t left = n; left > 0;) {
        const std::size_t chunk = left < zeros.size() ? left : zeros.size();
        d.feed(zeros.data(), chunk);
        left -= chunk;
    }
    return d.finish();
}

// Rows behind filter byte 0, every sample `value`, into `d`.
inline void rowsInto(Deflater& d, int w, int h, int bytesPerPixel, char value) {
    Bytes row(1, char(0));
    row.append(std::size_t(w) * std::size_t(bytesPerPixel), value);
    for (int y = 0; y < h; ++y) d.feed(row.data(), row.size());
}

inline void chunk(Bytes& png, const char type[4], const Bytes& data) {
    be32(png, std::uint32_t(data.size()));
    Bytes typed(type, 4);
    typed += data;
    png += typed;
    be32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

inline Bytes ihdr(int w, int h, int depth, int colour, int interlace) {
    Bytes b;
    be32(b, std::uint32_t(w));
    be32(b, std::uint32_t(h));
    b += char(depth);
    b += char(colour);
    b += char(0);  // deflate
    b += char(0);  // adaptive filtering
    b += char(interlace);
    return b;
}

inline Bytes png(const Bytes& header, const std::vector<std::pair<std::string, Bytes>>& before, const Bytes& idat) {
    Bytes out = "\x89PNG\r\n\x1A\n";
    chunk(out, "IHDR", header);
    for (const auto& [type, data] : before) chunk(out, type.c_str(), data);
    chunk(out, "IDAT", idat);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace detail

// A grey progressive JPEG of side x side: one DC scan, then the same AC scan
// `acScans` times. Every AC scan codes the whole picture's end-of-block runs
// in five bytes, yet the decoder walks all its blocks again for each.
inline Bytes progressiveJpeg(int side, int acScans) {
    using namespace detail;
    Bytes j = "\xFF\xD8";
    segment(j, 0xDB, quantTable());
    Bytes sof;
    sof += char(8);
    be16(sof, unsigned(side));
    be16(sof, unsigned(side));
    sof += "\x01\x01\x11";
    sof += char(0);
    segment(j, 0xC2, sof);
    segment(j, 0xC4, huffTable(0x00, {1}, Bytes(1, char(0x00))));           // DC: category 0 only, code 0
    // AC: the end-of-block runs EOB0 to EOB14, four bits each.
    Bytes eob;
    for (int n = 0; n <= 14; ++n) eob += char(n << 4);
    segment(j, 0xC4, huffTable(0x10, {0, 0, 0, 15}, eob));
    const long blocks = long((side + 7) / 8) * long((side + 7) / 8);
    // DC scan: difference 0 for every block.
    segment(j, 0xDA, Bytes("\x01\x01\x00\x00\x00\x00", 6));
    Bits dc;
    for (long b = 0; b < blocks; ++b) dc.put(0, 1);
    j += dc.done();
    // AC scan over coefficients 1..63: nothing but end-of-block runs.
    Bits ac;
    long left = blocks;
    while (left > 0) {
        const long run = left < 32767 ? left : 32767;
        int n = 0;
        while ((2L << n) <= run) ++n;  // run = 2^n + n extra bits
        ac.put(unsigned(n), 4);
        ac.put(unsigned(run - (1L << n)), n);
        left -= run;
    }
    const Bytes acData = ac.done();
    for (int s = 0; s < acScans; ++s) {
        segment(j, 0xDA, Bytes("\x01\x01\x00\x01\x3F\x00", 6));
        j += acData;
    }
    j += "\xFF\xD9";
    return j;
}

// The scan bomb: 2048 x 2048, its AC scan 20,000 times (about 330 KB).
inline Bytes scanBomb(int acScans = 20000) { return progressiveJpeg(2048, acScans); }

// A baseline CMYK JPEG (an Adobe marker, four components), mid grey.
inline Bytes cmykJpeg(int side) {
    using namespace detail;
    Bytes j = "\xFF\xD8";
    segment(j, 0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x00", 12));  // transform 0: plain CMYK
    segment(j, 0xDB, quantTable());
    Bytes sof;
    sof += char(8);
    be16(sof, unsigned(side));
    be16(sof, unsigned(side));
    sof += char(4);
    for (int c = 1; c <= 4; ++c) {
        sof += char(c);
        sof += char(0x11);
        sof += char(0);
    }
    segment(j, 0xC0, sof);
    segment(j, 0xC4, huffTable(0x00, {1}, Bytes(1, char(0x00))));  // DC: category 0, code 0
    segment(j, 0xC4, huffTable(0x10, {1}, Bytes(1, char(0x00))));  // AC: end of block, code 0
    Bytes sos(1, char(4));
    for (int c = 1; c <= 4; ++c) {
        sos += char(c);
        sos += char(0);
    }
    sos += Bytes("\x00\x3F\x00", 3);
    segment(j, 0xDA, sos);
    const long mcus = long((side + 7) / 8) * long((side + 7) / 8);
    j.append(std::size_t(mcus), char(0));  // per MCU and component: DC 0, end of block: 8 zero bits
    j += "\xFF\xD9";
    return j;
}

// 16 x 16 RGBA with a compressed side chunk (iCCP or zTXt) that inflates to
// `inflated` bytes.
inline Bytes pngWithHugeChunk(const char type[4], std::size_t inflated) {
    using namespace detail;
    Bytes data = std::string(type, 4) == "iCCP" ? Bytes("icc\0\0", 5) : Bytes("Comment\0\0", 9);
    data += zlibOfZeros(inflated);
    Deflater d;
    rowsInto(d, 16, 16, 4, char(0x80));
    return png(ihdr(16, 16, 8, 6, 0), {{type, data}}, d.finish());
}

// Adam7-interlaced RGBA, every pass of it.
inline Bytes interlacedPng(int side) {
    using namespace detail;
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Deflater d;
    for (const auto& p : pass) {
        const int w = (side - p[0] + p[2] - 1) / p[2], h = (side - p[1] + p[3] - 1) / p[3];
        if (w > 0 && h > 0) rowsInto(d, w, h, 4, char(0x60));
    }
    return png(ihdr(side, side, 8, 6, 1), {}, d.finish());
}

// 16 bits a sample, RGBA.
inline Bytes png16(int side) {
    using namespace detail;
    Deflater d;
    rowsInto(d, side, side, 8, char(0x40));
    return png(ihdr(side, side, 16, 6, 0), {}, d.finish());
}

// An 8-bit palette of four colours, two of them partly transparent.
inline Bytes paletteWithTransparency(int side) {
    using namespace detail;
    const Bytes plte("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    const Bytes trns("\x00\x80", 2);
    Deflater d;
    Bytes row;
    for (int y = 0; y < side; ++y) {
        row.assign(1, char(0));
        for (int x = 0; x < side; ++x) row += char((x / 8 + y / 8) % 4);
        d.feed(row.data(), row.size());
    }
    return png(ihdr(side, side, 8, 3, 0), {{"PLTE", plte}, {"tRNS", trns}}, d.finish());
}

// A 16 x 16 header whose image data inflates to `inflated` bytes.
inline Bytes idatBomb(std::size_t inflated) {
    using namespace detail;
    return png(ihdr(16, 16, 8, 6, 0), {}, zlibOfZeros(inflated));
}

struct Named {
    const char* name;
    Bytes bytes;
};

// The set the hostile server offers and the fuzz corpus starts from; `small`
// keeps each under 64 KiB for the fuzzer.
inline std::vector<Named> all(bool small) {
    return {
        {"scan_bomb.jpg", small ? progressiveJpeg(512, 3000) : scanBomb()},
        {"scans_100.jpg", progressiveJpeg(small ? 512 : 2048, 99)},  // with its DC scan: 100, the most allowed
        {"cmyk.jpg", cmykJpeg(small ? 128 : 1024)},
        {"iccp_bomb.png", pngWithHugeChunk("iCCP", small ? (48u << 20) : (200u << 20))},
        {"ztxt_bomb.png", pngWithHugeChunk("zTXt", small ? (48u << 20) : (200u << 20))},
        {"interlaced.png", interlacedPng(small ? 256 : 2048)},
        {"png16.png", png16(small ? 256 : 2048)},
        {"palette_trns.png", paletteWithTransparency(small ? 256 : 2048)},
        {"idat_bomb.png", idatBomb(small ? (48u << 20) : (100u << 20))},
    };
}

}  // namespace support::pictures
