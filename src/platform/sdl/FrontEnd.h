#pragma once
// The SDL front end as a whole: window, renderer, sound, events, frame
// pacing, the --script runner and --screenshots. main.cpp opens it, boots
// the game and calls run(). Each turn of the loop:
//   events -> due script commands -> Engine::frame -> --quit-after ->
//   draw -> screenshots -> present -> wait for the next frame
// Under --fast and --headless the engine runs on the simulated wall clock;
// headless, only the frames a screenshot keeps are drawn.
#include <memory>

#include "platform/sdl/AudioOut.h"
#include "platform/sdl/CommandLine.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Screenshots.h"
#include "platform/sdl/ScriptRunner.h"
#include "platform/sdl/Window.h"

namespace platform::sdl {

class FrontEnd {
public:
    explicit FrontEnd(CommandLine options);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // False (with a log line) when SDL, the window or the script cannot be had.
    bool open();
    // Runs until the game asks to quit; the process's exit code.
    int run();

private:
    // Declared first, so SDL shuts down after every part that uses it.
    struct SdlSession {
        bool started = false;
        ~SdlSession();
    };

    SdlSession sdl_;
    CommandLine options_;
    Window window_;
    std::unique_ptr<EventPump> pump_;
    std::unique_ptr<Renderer> renderer_;
    AudioOut audio_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Screenshots> screenshots_;
};

}  // namespace platform::sdl
