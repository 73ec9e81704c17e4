#pragma once
// The SDL front end as a whole: window, renderer, sound, events, frame
// pacing, the --script runner and --screenshots. main.cpp opens it, boots
// the game and calls run(), which is step() then wait(), again and again (in
// the browser, step() from the page's animation frames: sdl/web/BrowserLoop).
// step(): events -> due script commands -> Engine::frame -> --quit-after ->
//         draw and present, only when the picture changed or a screenshot
//         is due
// wait(): until the next frame; while the game rests (Engine::restFor),
//         until the next due call, script command or --quit-after, or until
//         an input event, which is then handled in the frame it woke.
// Under --fast and --headless the engine runs on the simulated wall clock;
// under --fast nothing ever waits. Headless, only the frames a screenshot
// keeps are drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL_rect.h>

#include "platform/sdl/AudioOut.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Screenshots.h"
#include "platform/sdl/ScriptRunner.h"
#include "platform/sdl/Window.h"

namespace platform::sdl {

class FrontEnd {
public:
    // How the loop runs, as the program's command line chose it.
    struct Options {
        bool headless = false;   // no window shown; only screenshot frames drawn
        bool fast = false;       // the simulated wall clock, no waiting
        bool busy = false;       // never rest (something plays on its own)
        std::string script;      // the script's file name, for its log lines
        std::string screenshots; // folder for screenshots; empty: none
        double quitAfter = -1;   // unscaled seconds; negative: never
        int windowWidth = 540, windowHeight = 960;
        std::string renderer;    // "software", "accelerated" or empty: chosen by the machine
    };

    explicit FrontEnd(Options options);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The --script file as main read it, before open().
    void setScript(Script script) { loadedScript_ = std::move(script); }
    // False (with a log line) when SDL or the window cannot be had.
    bool open();
    // Runs until the game asks to quit, then lets the game keep what it must
    // (App::leave); the process's exit code.
    int run();
    // One frame; false once the game has asked to quit.
    bool step();
    // While held, step() draws nothing (a --fast batch in the browser: only
    // the batch's last frame is ever seen, and drawing each would cost more
    // than all of the game's own work).
    void holdDrawing(bool on) { holdDrawing_ = on; }
    // Draws the current picture, if it changed, without a frame of the game.
    void drawNow();
    // Until the next frame is due.
    void wait();
    // For a loop that is called back each display frame instead of sleeping
    // (the browser): true while the game rests and nothing has come in, so
    // this callback may skip its step.
    bool restingNow();
    // Seconds left of that rest.
    double restLeft() const;

    // How long the loop may sleep after a frame at unscaled time `now`: the
    // engine's rest, cut at the next script command and at --quit-after
    // (negative: none), at most a second; 0 while `busy` (the picture
    // changed, the built-in player plays).
    static double restSpan(double engineRest, double now, double nextScript, double quitAfter, bool busy);
    static constexpr double kLongestRest = 1.0;

private:
    bool holdDrawing_ = false;
    void drawFrame(bool shot);
    // Declared first, so SDL shuts down after every part that uses it.
    struct SdlSession {
        bool started = false;
        ~SdlSession();
    };
    // Unscaled seconds the loop may sleep from the last frame: 0 for the next tick.
    double restFor() const;
    bool waitForEvent(int timeoutMs);
    void noteFrameTime(double seconds);
    // Presents the frame: whole, or only the rectangles the renderer changed.
    void present();

    SdlSession sdl_;
    Options options_;
    Window window_;
    std::unique_ptr<EventPump> pump_;
    std::unique_ptr<Renderer> renderer_;
    AudioOut audio_;
    Script loadedScript_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Screenshots> screenshots_;
    std::unique_ptr<FramePacer> pacer_;
    std::vector<SDL_Rect> rects_;  // kept, so a frame allocates nothing
    bool pictureChanged_ = true;
    std::uint64_t lastSignature_ = 0;
    bool presentedOnce_ = false;
    bool audioLater_ = false;  // the browser's audio opens after the first frame
    bool restedOnce_ = false;
    double restUntil_ = 0;  // pacer seconds; 0 when not resting
    double longestFrame_ = 0;
    // The main thread's own CPU time in its costliest frame: what it computed
    // or decoded itself, without the time a busy machine took it away.
    double longestFrameCpu_ = 0;
    long frames_ = 0;
    long returnMemoryAt_ = -1;  // the frame that gives the old scene's freed memory back
};

}  // namespace platform::sdl
