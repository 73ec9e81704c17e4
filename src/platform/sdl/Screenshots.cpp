#include "platform/sdl/Screenshots.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform::sdl {

Screenshots::Screenshots(SDL_Renderer* renderer, std::string dir) : renderer_(renderer), dir_(std::move(dir)) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) log::error("cannot make the screenshot folder " + dir_ + ": " + ec.message());
}

void Screenshots::install() {
    auto& e = Engine::get();
    loadedAtFrame_ = e.frameCount();
    auto previous = e.onSceneLoaded;
    e.onSceneLoaded = [this, previous](int index) {
        if (previous) previous(index);
        sceneShotDue_ = true;
        loadedAtFrame_ = Engine::get().frameCount();
    };
}

bool Screenshots::save(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // A window has no transparency: three channels make the file a quarter smaller.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) log::error("cannot write screenshot " + path + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void Screenshots::write(const std::string& name) {
    std::string path = dir_ + "/" + name + ".png";
    if (save(renderer_, path)) {
        ++written_;
        log::info("screenshot " + path);
    }
}

bool Screenshots::due() const {
    auto& e = Engine::get();
    return (sceneShotDue_ && e.frameCount() > loadedAtFrame_) || !requests_.empty() || e.input.keyDown(Key::F12) ||
           (e.app.quitRequested && !quitWritten_);
}

void Screenshots::capture() {
    auto& e = Engine::get();
    std::string frame = std::to_string(e.frameCount());
    // A scene loaded at the end of a frame has its start hooks run in the
    // next one: that is the first frame that shows it as it is meant to look.
    if (sceneShotDue_ && e.frameCount() > loadedAtFrame_) {
        sceneShotDue_ = false;
        write("scene" + std::to_string(e.sceneIndex()) + "-" + frame);
    }
    for (auto& name : requests_) write(name);
    requests_.clear();
    if (e.input.keyDown(Key::F12)) write("f12-" + frame);
    if (e.app.quitRequested && !quitWritten_) {
        quitWritten_ = true;
        write("quit");
    }
}

}  // namespace platform::sdl
