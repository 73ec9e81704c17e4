#pragma once
// Turns the procedural art (art::Image, 0xRRGGBBAA pixels) into platform
// pictures (RGBA bytes), once per name: scenes ask for "ball.white" every
// time they are built and get the same picture back.
#include <functional>
#include <string>
#include <vector>

#include "art/Pictures.h"
#include "platform/Picture.h"

namespace scenes {

platform::PictureRef picture(const art::Image& img);

// A named picture and how it is drawn.
struct Drawing {
    std::string name;
    std::function<art::Image()> draw;
};
// Cached by name: the image is drawn only on the first request. `draw` is
// kept to make the bytes again after the renderer let them go, so it must
// own what it captures.
platform::PictureRef picture(const std::string& name, const std::function<art::Image()>& draw);
// The same, drawn only when the renderer first needs its bytes: for
// pictures a scene holds but seldom shows, so building it stays quick.
// width and height must be those `draw` gives.
platform::PictureRef pictureWhenShown(const std::string& name, int width, int height,
                                      const std::function<art::Image()>& draw);
platform::PictureRef picture(const Drawing& d);
// One step of start-up work a call: the picture drawn `rows` pixel rows at a
// time, then added as picture(d) adds it (the same bytes). True once it is
// in the library, also when something else put it there first.
std::function<bool()> pictureInSteps(const Drawing& d, int rows);

// How many named pictures picture(name, draw) has drawn so far (each once):
// tests see from it whether a scene's build had to draw any.
int picturesDrawn();

std::vector<platform::PictureRef> pictures(const std::string& name, const std::function<std::vector<art::Image>()>& draw);

}  // namespace scenes
