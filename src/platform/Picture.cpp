/*
 * Stores pictures and manages their pixel bytes, which are dropped when a redraw function can make
 * them again and rebuilt on the next request. Named pictures sit in one shared map; adding a name
 * again replaces its entry, while holders of the old reference keep the old picture.
 */
#include "platform/Picture.h"

#include <unordered_map>

#include "platform/Log.h"

namespace platform {

const std::vector<std::uint8_t>& Picture::pixels() const {
    if (rgba.empty() && redraw) rgba = redraw();
    return rgba;
}

void Picture::releasePixels() const {
    // Swapping with an empty vector frees the memory, which clear() need not do. References from
    // pixels() then see an empty vector.
    if (redraw) std::vector<std::uint8_t>().swap(rgba);
}

namespace pictures {
namespace {
bool releaseOnAdd = false;

std::unordered_map<std::string, PictureRef>& library() {
    static std::unordered_map<std::string, PictureRef> lib;
    return lib;
}
}  // namespace

void add(const std::string& name, Picture pic) {
    pic.name = name;
    auto p = std::make_shared<const Picture>(std::move(pic));
    if (releaseOnAdd) p->releasePixels();
    library()[name] = std::move(p);
}

void setReleaseOnAdd(bool on) { releaseOnAdd = on; }

PictureRef make(Picture pic) {
    auto p = std::make_shared<const Picture>(std::move(pic));
    if (releaseOnAdd) p->releasePixels();
    return p;
}

PictureRef get(const std::string& name) {
    auto it = library().find(name);
    if (it == library().end()) {
        log::debug("no picture " + name);
        return nullptr;
    }
    return it->second;
}

void clear() { library().clear(); }

}  // namespace pictures
}  // namespace platform
