/*
 * Converts drawn art into RGBA bytes and shares the result by name. Single pictures live in
 * platform::pictures, whether drawn at once, in bands over several calls or only on demand; lists
 * have their own cache here. Named requests look there first and draw only on a miss. The stored
 * redraw functions run the drawing again later, so it must give the same image each time.
 */
#include "scenes/ArtPictures.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "art/Canvas.h"

namespace scenes {

namespace {
platform::Picture convert(const art::Image& img) {
    platform::Picture p;
    p.width = img.w;
    p.height = img.h;
    p.rgba.resize(img.rgba.size() * 4);
    for (size_t i = 0; i < img.rgba.size(); ++i) {
        // Shifts keep the byte order the same on any machine: 0xFF8000C0 becomes FF, 80, 00, C0.
        uint32_t px = img.rgba[i];
        p.rgba[4 * i + 0] = static_cast<uint8_t>(px >> 24);
        p.rgba[4 * i + 1] = static_cast<uint8_t>(px >> 16);
        p.rgba[4 * i + 2] = static_cast<uint8_t>(px >> 8);
        p.rgba[4 * i + 3] = static_cast<uint8_t>(px);
    }
    return p;
}
}  // namespace

namespace {
int drawn = 0;
}

int picturesDrawn() { return drawn; }

platform::PictureRef picture(const art::Image& img) { return std::make_shared<const platform::Picture>(convert(img)); }

platform::PictureRef picture(const std::string& name, const std::function<art::Image()>& draw) {
    if (auto p = platform::pictures::get(name)) return p;
    ++drawn;
    auto pic = convert(draw());
    // The drawing is pure, so the renderer may let the bytes go and ask again.
    pic.redraw = [draw] { return convert(draw()).rgba; };
    platform::pictures::add(name, std::move(pic));
    return platform::pictures::get(name);
}

platform::PictureRef picture(const Drawing& d) { return picture(d.name, d.draw); }

std::function<bool()> pictureInSteps(const Drawing& d, int rows) {
    struct Progress {
        int row = 0;
        art::Image whole;
    };
    // Shared, so copies of the returned function carry on from the same row.
    auto done = std::make_shared<Progress>();
    // With zero rows a call would never advance and the steps would never end.
    rows = std::max(1, rows);
    return [d, rows, done] {
        if (platform::pictures::get(d.name)) return true;
        art::Image band;
        {
            // The inner block ends the band's lifetime straight after the drawing, before the rows
            // are copied.
            art::RowBand only(done->row, done->row + rows);
            band = d.draw();
        }
        auto& whole = done->whole;
        if (done->row == 0) whole = {band.w, band.h, std::vector<uint32_t>(band.rgba.size(), 0)};
        // The last band may be short: a height of 100 with 40 rows a call copies 0 to 39, 40 to
        // 79, then 80 to 99, and the third call returns true.
        const int to = std::min(done->row + rows, band.h);
        for (int y = done->row; y < to; ++y)
            std::copy_n(band.rgba.begin() + static_cast<std::ptrdiff_t>(y) * band.w, band.w,
                        whole.rgba.begin() + static_cast<std::ptrdiff_t>(y) * band.w);
        done->row = to;
        if (done->row < band.h) return false;
        ++drawn;
        auto pic = convert(whole);
        pic.redraw = [draw = d.draw] { return convert(draw()).rgba; };
        platform::pictures::add(d.name, std::move(pic));
        return true;
    };
}

platform::PictureRef pictureWhenShown(const std::string& name, int width, int height,
                                      const std::function<art::Image()>& draw) {
    if (auto p = platform::pictures::get(name)) return p;
    platform::Picture pic;
    pic.width = width;
    pic.height = height;
    // Added without bytes, so redraw supplies even the first ones; picturesDrawn does not count
    // this drawing.
    pic.redraw = [draw] { return convert(draw()).rgba; };
    platform::pictures::add(name, std::move(pic));
    return platform::pictures::get(name);
}


std::vector<platform::PictureRef> pictures(const std::string& name,
                                           const std::function<std::vector<art::Image>()>& draw) {
    static std::unordered_map<std::string, std::vector<platform::PictureRef>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::vector<platform::PictureRef> out;
    auto images = draw();
    for (size_t i = 0; i < images.size(); ++i) {
        auto pic = convert(images[i]);
        // Draws the whole list again to take out one picture; the index check yields no bytes
        // should the list come back shorter.
        pic.redraw = [draw, i] {
            auto again = draw();
            return i < again.size() ? convert(again[i]).rgba : std::vector<uint8_t>{};
        };
        out.push_back(platform::pictures::make(std::move(pic)));
    }
    cache[name] = out;
    return out;
}

}  // namespace scenes
