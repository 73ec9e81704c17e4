#pragma once
// One house banner: filled field by field from the banner list reply at start-up;
// the picture is decoded later, between levels. Only the pictures of the banner
// whose turn it is and of the next one are kept decoded (BannerPictures).
#include <memory>
#include <string>

namespace platform {
struct Picture;
}

struct Banner {
    std::string name;  // also names the cached picture file (name + ".jpg")
    std::string pic;   // web address of the picture
    std::string link;  // opened when the player taps the banner
    std::shared_ptr<platform::Picture> sprite;  // empty until decoded
    // Its picture is on disk and does not decode: it never will, so it is not
    // read or decoded again this run and its turn passes on to the next banner.
    bool undecodable = false;
};
