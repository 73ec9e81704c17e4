#include "platform/sdl/FrontEnd.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/FramePacer.h"

namespace platform::sdl {

FrontEnd::FrontEnd(CommandLine options) : options_(std::move(options)) {}

FrontEnd::SdlSession::~SdlSession() {
    if (!started) return;
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

FrontEnd::~FrontEnd() { Engine::get().app.opener = nullptr; }

bool FrontEnd::open() {
    auto& e = Engine::get();
    Window::prepareDrivers(options_.headless);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log::error(std::string("cannot start SDL: ") + SDL_GetError() + (options_.headless ? "" : " (try --headless)"));
        return false;
    }
    sdl_.started = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Window::Config config;
    config.headless = options_.headless;
    if (!window_.open(config)) return false;
    pump_ = std::make_unique<EventPump>(window_);
    renderer_ = std::make_unique<Renderer>(window_.renderer());
    if (!renderer_->texts().fontAvailable()) log::error("texts will not show: no font");
    audio_.open();

    bool headless = options_.headless;
    e.app.opener = [headless](const std::string& url) {
        if (headless) {
            log::info("open " + url);  // no browser for a run without a display
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0) log::error("cannot open " + url + ": " + SDL_GetError());
    };
    e.useSimulatedWallClock(options_.fast || options_.headless);

    if (!options_.screenshots.empty()) {
        screenshots_ = std::make_unique<Screenshots>(window_.renderer(), options_.screenshots);
        screenshots_->install();
    }
    if (!options_.script.empty()) {
        Script script;
        if (!ScriptRunner::load(options_.script, script)) return false;
        script_ = std::make_unique<ScriptRunner>(std::move(script));
        script_->onScreenshot = [this](const std::string& name) {
            if (screenshots_)
                screenshots_->request(name);
            else
                log::info("screenshot " + name + " skipped: no --screenshots folder");
        };
    }
    return true;
}

int FrontEnd::run() {
    auto& e = Engine::get();
    FramePacer pacer(options_.fast);
    while (!e.app.quitRequested) {
        pump_->poll();
        if (script_) script_->update(e.unscaledTime());
        e.frame(pacer.nextDelta());
        if (options_.quitAfter >= 0 && e.unscaledTime() >= options_.quitAfter - 1e-9) e.app.quit();
        window_.applyAppRequests();
        // Nobody sees a headless frame: draw only those a screenshot keeps.
        if (!options_.headless || (screenshots_ && screenshots_->due())) {
            renderer_->draw(e.scene());
            if (screenshots_) screenshots_->capture();
            SDL_RenderPresent(window_.renderer());
        }
        pacer.wait(e.app.targetFrameRate);
    }
    return 0;
}

}  // namespace platform::sdl
