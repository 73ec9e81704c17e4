#pragma once
// The house banners' pictures: one cache file per banner in the data
// directory (name + ".jpg", bytes as downloaded, written only once they
// decode, so a page that is no picture leaves no file and the next run asks
// again). Run while the level chart is on screen, so the picture is usually ready when the banner window opens.
//
// Memory stays small whatever the server sends: a picture is decoded no
// larger than the banner window shows it, only the pictures of the banner
// whose turn it is and of the next one stay decoded (the others are read
// again from their file when their turn comes), a picture that does not
// decode or passes the size cap is not tried again in this run, and one download runs at a time.
#include <string>

namespace platform {
class GameObject;
}

namespace promo {

// The cache file of a banner name, or empty when the name cannot be a plain
// file name (empty, too long, "/", "\", "..", a NUL or any control character).
std::string cacheFile(const std::string& bannerName);

// Prepares the picture of the banner whose turn it is: from memory, from the
// cache file, or by starting a download owned by `owner`.
void prepareCurrentBanner(platform::GameObject& owner);

// The largest picture kept, in pixels: the banner window's picture box at the
// window's scale (at most 1.5 times the reference layout).
void pictureBox(int& w, int& h);

}  // namespace promo
