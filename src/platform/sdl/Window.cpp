#include "platform/sdl/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Engine.h"
#include "platform/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web/BrowserLoop.h"
#endif

namespace platform::sdl {

namespace {
// What draws for an OpenGL renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)";
// empty for other renderers.
std::string drawnBy(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}
}  // namespace

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::prepareDrivers(bool headless) {
    if (!headless) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
#ifndef __EMSCRIPTEN__
    // The browser's own audio needs no device; SDL's dummy driver there needs a thread.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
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
    // An accelerated renderer presents on the display's refresh, which then
    // paces the frames; the software one has none and the pacer's timer does.
    // Not in the browser, whose own loop follows the display.
#ifdef __EMSCRIPTEN__
    const Uint32 vsync = 0;
#else
    const Uint32 vsync = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
#endif
    std::string why = headless_ ? "headless" : config.renderer == "software" ? "asked for" : "";
    if (why.empty() && config.renderer.empty()) why = softwareReason();
    if (why.empty()) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        std::string gl = renderer_ ? drawnBy(renderer_) : "";
        if (renderer_ && config.renderer.empty() && softwareRasteriser(gl)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            why = "OpenGL is " + gl;
        }
        if (!renderer_ && why.empty()) why = std::string("no accelerated renderer: ") + SDL_GetError();
    }
    if (!renderer_) {
        // Straight onto the window's own pixels (X11's shared memory), not
        // through an OpenGL texture, which is SDL's default for the surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // A video driver without pixels of its own (Wayland) needs SDL's way.
        if (!renderer_) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_ && !headless_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    }
    if (!renderer_) {
        log::error(std::string("cannot make a renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        log::info(std::string("renderer ") + info.name + (why.empty() || headless_ ? "" : " (" + why + ")"));
    updateSize();
    fillLocale();
    applyAppRequests();
    return true;
}


std::string Window::softwareReason() {
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::string always = env("LIBGL_ALWAYS_SOFTWARE");
    if (!always.empty() && always != "0" && always != "false") return "LIBGL_ALWAYS_SOFTWARE is set";
    std::string gallium = env("GALLIUM_DRIVER");
    if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr") return "GALLIUM_DRIVER is " + gallium;
#ifdef __linux__
    // Without a DRM device no GPU can draw; finding that out through OpenGL
    // would load the whole software stack just to put it away again.
    std::error_code ec;
    bool gpu = false;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        auto name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) gpu = true;
    }
    if (!gpu) return "no GPU device";
#endif
    return "";
}

bool Window::softwareRasteriser(const std::string& gl) {
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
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
    // A phone shows its keyboard while text input is on.
    const auto& app = Engine::get().app;
    int text = app.wantsText ? 1 : 0;
#ifdef __EMSCRIPTEN__
    // A phone browser opens no keyboard for a canvas: the page shows a text box over the field.
    if (text != text_ || (text && !(app.textArea == textArea_))) {
        textArea_ = app.textArea;
        web::showTextBox(text == 1, textArea_, app.screenWidth, app.screenHeight);
    }
#endif
    if (text != text_) {
        if (text) SDL_StartTextInput();
        else if (text_ == 1) SDL_StopTextInput();
        text_ = text;
    }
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
