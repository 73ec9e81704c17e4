#include "platform/sdl/web/BrowserLoop.h"

#include <emscripten.h>

#include <SDL.h>

#include "platform/sdl/FramePacer.h"
#include "platform/sdl/FrontEnd.h"

namespace platform::sdl::web {
namespace {

struct Loop {
    FrontEnd* frontEnd = nullptr;
    bool fast = false;
    FramePacer pacer{false};
};

void quit() {
    emscripten_cancel_main_loop();
    EM_ASM({
        if (Module.sixpocketsQuit) Module.sixpocketsQuit();
    });
}

void frame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (!loop->fast) {
        if (!loop->frontEnd->step(loop->pacer.nextDelta())) quit();
        return;
    }
    // Fast: whole 1/60 s frames for about half a display frame, then let the page breathe.
    const double start = emscripten_get_now();
    do {
        if (!loop->frontEnd->step(FramePacer::kFastDelta)) {
            quit();
            return;
        }
    } while (emscripten_get_now() - start < 8.0);
}

}  // namespace

int runInBrowser(FrontEnd& frontEnd, bool fast) {
    static Loop loop;
    loop.frontEnd = &frontEnd;
    loop.fast = fast;
    loop.pacer = FramePacer(fast);
    // 0: the browser's animation frames pace the loop. The last 1 unwinds
    // main() without returning, so the front end and the game stay alive.
    emscripten_set_main_loop_arg(frame, &loop, 0, 1);
    return 0;
}

void syncFiles() {
    EM_ASM({
        if (Module.sixpocketsSync) Module.sixpocketsSync();
    });
}

}  // namespace platform::sdl::web
