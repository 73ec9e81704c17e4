#pragma once
// The house banners' pictures: one cache file per banner in the data
// directory (name + ".jpg", bytes as downloaded), decoded once and kept in
// memory for the process. Run while the level chart is on screen, so the
// picture is usually ready when the banner window opens.
#include <string>

namespace platform {
class GameObject;
}

namespace promo {

// The cache file of a banner name, or empty when the name cannot be a plain
// file name (empty, "/", "\" or "..").
std::string cacheFile(const std::string& bannerName);

// Prepares the picture of the banner whose turn it is: from memory, from the
// cache file, or by starting a download owned by `owner`.
void prepareCurrentBanner(platform::GameObject& owner);

}  // namespace promo
