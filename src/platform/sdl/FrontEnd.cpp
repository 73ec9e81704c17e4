#include "platform/sdl/FrontEnd.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <limits>

#include "platform/Engine.h"
#include "platform/FreeMemory.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Picture.h"
#include "platform/Worker.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/web/BrowserLoop.h"
#endif

namespace platform::sdl {

namespace {
// Rests shorter than this are not worth leaving the frame rhythm for.
constexpr double kShortestRest = 1.5 / 60.0;
// A live frame within this of a physics step runs it: the pacer's and the
// display's jitter stay well inside it, a real late frame does not.
constexpr double kStepTolerance = 0.0015;
// Frames longer than this are logged: two frames' time at 60 a second.
constexpr double kLongFrame = 2.0 / 60.0;
// Past the renderer's own letting go: dead pictures every 60 frames, scaled
// copies and texts unused for 60 and 120.
constexpr long kReturnMemoryFrames = 150;

double seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

double threadCpuSeconds() {
#ifndef __EMSCRIPTEN__
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#else
    return 0;
#endif
}

// Taken as the program loads, before main: the start the first frame is measured from.
const auto processStart = std::chrono::steady_clock::now();
}  // namespace

FrontEnd::FrontEnd(Options options) : options_(std::move(options)) {}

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
    config.renderer = options_.renderer;
    config.width = options_.windowWidth;
    config.height = options_.windowHeight;
    config.vsync = !options_.fast;
    if (!window_.open(config)) return false;
    pump_ = std::make_unique<EventPump>(window_);
    renderer_ = std::make_unique<Renderer>(window_.renderer());
    // The software renderer draws onto the window's own pixels, which stay
    // between frames: only what changed is drawn and sent to the display.
    // An accelerated renderer's back buffer does not keep them.
    SDL_RendererInfo info{};
    if (!options_.headless && SDL_GetRendererInfo(window_.renderer(), &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) && SDL_GetWindowSurface(window_.window()) != nullptr)
        renderer_->setPartialRedraw(true);
    if (!renderer_->texts().fontAvailable()) log::error("texts will not show: no font");
#ifdef __EMSCRIPTEN__
    // The page's start-up task is long on a phone already (its canvas, its
    // GL context): the audio device opens in a task of its own, after the
    // first frame (nothing sounds before the menu).
    audioLater_ = true;
#else
    audio_.open();
#endif
    // Headless, pictures are drawn only for the odd screenshot: their bytes
    // are made again then rather than kept.
    pictures::setReleaseOnAdd(options_.headless);

    bool headless = options_.headless;
    e.app.opener = [headless](const std::string& url) {
        if (headless) {
            log::info("open " + url);  // no browser for a run without a display
            return;
        }
#ifdef __EMSCRIPTEN__
        web::openLink(url);  // in a tab of its own that cannot reach back into the game's
#else
        if (SDL_OpenURL(url.c_str()) != 0) log::error("cannot open " + url + ": " + SDL_GetError());
#endif
    };
    e.useSimulatedWallClock(options_.fast || options_.headless);
    // Decodes on the worker leave SDL's per-thread error text behind.
    worker::setAtThreadEnd([] { SDL_TLSCleanup(); });
#ifdef __EMSCRIPTEN__
    files::setAfterWrite(web::syncFiles);
    e.app.vibrator = [](int ms) { web::vibrate(ms); };
#endif

    if (!options_.screenshots.empty()) {
        screenshots_ = std::make_unique<Screenshots>(window_.renderer(), options_.screenshots);
        screenshots_->install();
    }
    if (!options_.script.empty()) {
        script_ = std::make_unique<ScriptRunner>(std::move(loadedScript_));
        script_->onScreenshot = [this](const std::string& name) {
            if (screenshots_)
                screenshots_->request(name);
            else
                log::info("screenshot " + name + " skipped: no --screenshots folder");
        };
    }
    pacer_ = std::make_unique<FramePacer>(options_.fast);
    // After a scene load the renderer lets the old scene's textures go within
    // about two seconds (dead pictures, scaled copies, unused texts): then the
    // heap's free pages go back, so a long run does not keep its highest mark.
    auto previous = e.onSceneLoaded;
    e.onSceneLoaded = [this, previous](int index) {
        if (previous) previous(index);
        returnMemoryAt_ = frames_ + kReturnMemoryFrames;
    };
    // Live frames come a little early or late; exact ones (--fast) need no slack.
    e.stepTolerance = options_.fast ? 0 : kStepTolerance;
    return true;
}

int FrontEnd::run() {
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls step() from its animation frames.
    return web::runInBrowser(*this, options_.fast);
#else
    while (step()) wait();
    {
        // The run's worst frame, --fast runs too: what a slow disk or decoder would show.
        char line[128];
        std::snprintf(line, sizeof line, "longest frame %.1f ms (on the CPU %.1f ms) of %ld frames",
                      longestFrame_ * 1000.0, longestFrameCpu_ * 1000.0, frames_);
        log::info(line);
        // How often pictures were scaled or uploaded again: churn shows here.
        std::snprintf(line, sizeof line, "pre-scaled copies made %llu, textures let go %d, uploads %d",
                      static_cast<unsigned long long>(renderer_->scaled().made()), renderer_->pictures().letGo(),
                      renderer_->pictures().uploads());
        log::debug(line);
    }
    Engine::get().app.leave();
    return 0;
#endif
}

bool FrontEnd::step() {
    auto& e = Engine::get();
    if (audioLater_ && presentedOnce_) {
        audioLater_ = false;
        audio_.open();
        return !e.app.quitRequested;  // a frame's time of its own
    }
    double began = seconds();
    double cpuBegan = threadCpuSeconds();
    pump_->poll();
    if (script_) script_->update(e.unscaledTime());
    double rested = 0;
    float dt = pacer_->nextDelta(&rested);
    e.rest(rested);
    if (script_ && rested > 0) script_->update(e.unscaledTime());
    if (e.runAhead) {
        // Its frames are the game's own: a touch now would strike in the middle of them.
        e.input.clear();
        if (!e.runAhead()) e.runAhead = nullptr;
    } else {
        e.frame(dt);
    }
    if (options_.quitAfter >= 0 && e.unscaledTime() >= options_.quitAfter - 1e-9) e.app.quit();
    window_.applyAppRequests();

    bool shot = screenshots_ && screenshots_->due();
    // Nobody sees a headless frame: draw only those a screenshot keeps.
    // Under --fast nothing waits, so the picture's changes need not be known.
    if ((!options_.headless && !holdDrawing_) || shot) {
        drawFrame(shot);
    } else if (!options_.fast) {
        renderer_->prepare(e.scene());
        pictureChanged_ = renderer_->signature() != lastSignature_;
        lastSignature_ = renderer_->signature();
    }
    longestFrameCpu_ = std::max(longestFrameCpu_, threadCpuSeconds() - cpuBegan);
    noteFrameTime(seconds() - began);
    if (returnMemoryAt_ >= 0 && frames_ >= returnMemoryAt_) {
        returnMemoryAt_ = -1;
        double from = seconds();
        bool returned = returnFreeMemory();
        char line[96];
        std::snprintf(line, sizeof line, "free memory %s in %.2f ms", returned ? "returned" : "kept", (seconds() - from) * 1000.0);
        log::debug(line);
    }
    return !e.app.quitRequested;
}

void FrontEnd::drawFrame(bool shot) {
    auto& e = Engine::get();
    if (int lost = pump_->takeLostTextures()) renderer_->dropTextures(lost == 1);
    if (pump_->takeExposed()) renderer_->invalidate();
    bool unseen = renderer_->prepare(e.scene());
    pictureChanged_ = renderer_->signature() != lastSignature_;
    lastSignature_ = renderer_->signature();
    // A screenshot always shows the current picture, drawn whole.
    if (unseen || shot) {
        if (shot) renderer_->forgetLastList();
        renderer_->render();
        if (screenshots_) screenshots_->capture();
        present();
        if (window_.vsync()) pacer_->presentedOnVsync();
        if (!presentedOnce_) {
            presentedOnce_ = true;
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
            char line[96];
            std::snprintf(line, sizeof line, "first frame presented %.0f ms after start", ms);
            log::info(line);
        }
    }
}

void FrontEnd::drawNow() {
    if (!options_.headless) drawFrame(false);
}

void FrontEnd::present() {
    const auto& rects = renderer_->changedRects();
    if (rects.empty()) {
        SDL_RenderPresent(window_.renderer());
        return;
    }
    // Only the changed rectangles go to the display.
    rects_.clear();
    for (const auto& r : rects) rects_.push_back({r.x, r.y, r.w, r.h});
    SDL_RenderFlush(window_.renderer());
    if (SDL_UpdateWindowSurfaceRects(window_.window(), rects_.data(), static_cast<int>(rects_.size())) != 0) {
        renderer_->forgetLastList();  // the next frame goes whole
        SDL_RenderPresent(window_.renderer());
    }
}

void FrontEnd::noteFrameTime(double s) {
    ++frames_;
    longestFrame_ = std::max(longestFrame_, s);
    // A frame a player would see stutter; under --fast frames have no deadline.
    if (s > kLongFrame && !options_.fast) {
        char line[96];
        std::snprintf(line, sizeof line, "long frame %.1f ms (frame %ld, %.2f s)", s * 1000.0, frames_,
                      Engine::get().unscaledTime());
        log::info(line);
    }
}

double FrontEnd::restSpan(double engineRest, double now, double nextScript, double quitAfter, bool busy) {
    if (busy || !(engineRest > 0)) return 0;
    double rest = std::min(engineRest, nextScript - now);
    if (quitAfter >= 0) rest = std::min(rest, quitAfter - now);
    // A rest still looks round once a second, in case something changed unseen.
    return std::clamp(rest, 0.0, kLongestRest);
}

double FrontEnd::restFor() const {
    auto& e = Engine::get();
    // The built-in player keeps time of its own; so does a changing picture.
    bool busy = options_.busy || pictureChanged_ || e.runAhead != nullptr;
    double next = script_ ? script_->nextAt() : std::numeric_limits<double>::infinity();
    return restSpan(busy ? 0 : e.restFor(), e.unscaledTime(), next, options_.quitAfter, busy);
}

bool FrontEnd::waitForEvent(int timeoutMs) {
    if (options_.headless) {
        // The dummy video driver has no blocking wait: sleep, then look.
        SDL_Delay(static_cast<Uint32>(std::min(timeoutMs, 100)));
        SDL_Event ev;
        bool woke = false;
        while (SDL_PollEvent(&ev)) woke = pump_->handle(ev) || woke;
        return woke;
    }
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, timeoutMs) != 1) return false;
    bool woke = pump_->handle(ev);
    // Take what came with it, so the frame sees the whole gesture.
    while (SDL_PollEvent(&ev)) woke = pump_->handle(ev) || woke;
    return woke;
}

bool FrontEnd::restingNow() {
    if (options_.fast) return false;
    if (restUntil_ <= 0) {
        double rest = restFor();
        if (rest < kShortestRest) return false;
        restUntil_ = seconds() - pacer_->sinceLastFrame() + rest;
    }
    bool pending = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    if (!pending && seconds() < restUntil_) return true;
    restUntil_ = 0;
    pacer_->restedMeanwhile();
    return false;
}

double FrontEnd::restLeft() const { return restUntil_ > 0 ? std::max(0.0, restUntil_ - seconds()) : 0; }

void FrontEnd::wait() {
    if (options_.fast) return;
    auto& e = Engine::get();
    // Frames that run with nothing to hear (the help arrow bobbing) let the
    // sound device sleep as well as a rest does.
    audio_.sleepIfSilent(seconds());
    double rest = restFor();
    if (rest >= kShortestRest) {
        if (!restedOnce_) {
            restedOnce_ = true;
            char line[128];
            std::snprintf(line, sizeof line, "at rest after %ld frames, %.2f s; longest frame %.1f ms", frames_,
                          e.unscaledTime(), longestFrame_ * 1000.0);
            log::info(line);
        }
        pacer_->rest(rest, [this](int ms) { return waitForEvent(ms); });
        return;
    }
    pacer_->wait(e.app.targetFrameRate);
}

}  // namespace platform::sdl
