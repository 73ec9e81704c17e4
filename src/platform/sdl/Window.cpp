#include "platform/sdl/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform::sdl {

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::prepareDrivers(bool headless) {
    if (!headless) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool Window::open(const Config& config) {
    headless_ = config.headless;
    // Scaled sprites look smooth; text is drawn at its own pixel size anyway.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless_) flags = SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        log::error(std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    // The game paces itself, so the renderer must not wait for vsync.
    if (!headless_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log::error(std::string("cannot make a renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) log::info(std::string("renderer ") + info.name);
    updateSize();
    fillLocale();
    applyAppRequests();
    return true;
}

void Window::updateSize() {
    int w = 0, h = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
        auto& app = Engine::get().app;
        app.screenWidth = w;
        app.screenHeight = h;
    }
}

Vec2 Window::toScreen(float x, float y) const {
    auto& app = Engine::get().app;
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    // On high-density displays a window point is more than one pixel.
    float sx = ww > 0 ? static_cast<float>(app.screenWidth) / ww : 1;
    float sy = wh > 0 ? static_cast<float>(app.screenHeight) / wh : 1;
    return {x * sx, static_cast<float>(app.screenHeight) - y * sy};
}

void Window::applyAppRequests() {
    int awake = Engine::get().app.keepScreenAwake ? 1 : 0;
    if (awake == awake_) return;
    awake_ = awake;
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void Window::fillLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return;
    if (locales[0].language) {
        auto& app = Engine::get().app;
        app.localeLanguage = locales[0].language;
        app.localeCountry = locales[0].country ? locales[0].country : "";
    }
    SDL_free(locales);
}

}  // namespace platform::sdl
