#include "platform/Picture.h"

#include <unordered_map>

#include "platform/Log.h"

namespace platform::pictures {
namespace {
std::unordered_map<std::string, PictureRef>& library() {
    static std::unordered_map<std::string, PictureRef> lib;
    return lib;
}
}  // namespace

void add(const std::string& name, Picture pic) {
    pic.name = name;
    library()[name] = std::make_shared<const Picture>(std::move(pic));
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

}  // namespace platform::pictures
