#pragma once
// A picture in memory: RGBA bytes (R, G, B, A in memory order), made by the
// art generator at start-up or decoded from a downloaded banner. The renderer
// uploads it once and keeps the texture while the picture lives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Pivot in [0, 1]; the centre unless a picture says otherwise.
    float pivotX = 0.5f, pivotY = 0.5f;
    std::string name;
};

using PictureRef = std::shared_ptr<const Picture>;

namespace pictures {
// The process-wide library of named pictures.
void add(const std::string& name, Picture pic);
PictureRef get(const std::string& name);  // null when unknown
void clear();
}  // namespace pictures

}  // namespace platform
