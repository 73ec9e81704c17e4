#pragma once
// A picture in memory: RGBA bytes (R, G, B, A in memory order), made by the
// art generator at start-up or decoded from a downloaded banner. The renderer
// uploads it once and keeps the texture while the picture lives. A picture
// that can be drawn again (`redraw`) lets its bytes go once the texture has
// them, so the game does not hold a second copy of every picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0, height = 0;
    // Empty once let go (see redraw); pixels() makes them again.
    mutable std::vector<std::uint8_t> rgba;
    // Makes the same bytes again; null: the bytes are kept.
    std::function<std::vector<std::uint8_t>()> redraw;
    // Pivot in [0, 1]; the centre unless a picture says otherwise.
    float pivotX = 0.5f, pivotY = 0.5f;
    std::string name;

    // The bytes, drawn again first if they were let go.
    const std::vector<std::uint8_t>& pixels() const;
    // Lets the bytes go when they can be drawn again.
    void releasePixels() const;
};

using PictureRef = std::shared_ptr<const Picture>;

namespace pictures {
// The process-wide library of named pictures.
void add(const std::string& name, Picture pic);
PictureRef get(const std::string& name);  // null when unknown
void clear();
// Whether named pictures let their bytes go as soon as they are made (a run
// that draws nothing, or only the odd screenshot); off by default.
void setReleaseOnAdd(bool on);
// A picture outside the library, under the same rule.
PictureRef make(Picture pic);
}  // namespace pictures

}  // namespace platform
