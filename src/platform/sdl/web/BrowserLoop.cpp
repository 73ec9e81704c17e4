#include "platform/sdl/web/BrowserLoop.h"

#include <emscripten.h>

#include <SDL.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/sdl/FrontEnd.h"

namespace platform::sdl::web {
namespace {

struct Loop {
    FrontEnd* frontEnd = nullptr;
    bool fast = false;
    int drawnScene = -1;
    bool slowed = false;  // called back by a timer while the game rests
    bool pageCalled = false;  // a step handed the page something (a text box, a link)
};

Loop* current = nullptr;

// Back to the display's frames, for input or a due timer.
void paceByDisplay(Loop& loop) {
    if (!loop.slowed) return;
    loop.slowed = false;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// One step, then the page hears of each scene's first frame (the measure of
// "menu on screen" in the browser test, and the end of the loading note).
void noteScene(Loop& loop) {
    const int scene = Engine::get().sceneIndex();
    if (scene != loop.drawnScene) {
        loop.drawnScene = scene;
        EM_ASM({
            if (Module.sixpocketsSceneDrawn) Module.sixpocketsSceneDrawn($0);
        }, scene);
    }
}

bool step(Loop& loop) {
    const bool goOn = loop.frontEnd->step();
    noteScene(loop);
    return goOn;
}

void quit() {
    emscripten_cancel_main_loop();
    Engine::get().app.leave();
    EM_ASM({
        if (Module.sixpocketsQuit) Module.sixpocketsQuit();
    });
}

void frame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (!loop->fast) {
        // At rest the page's frames pass without a step until a timer is due
        // or input comes; the rest is credited to the clocks on waking.
        if (loop->frontEnd->restingNow()) {
            // While nothing can change the page need not call back each
            // display frame: a timer wakes it for the next due call, and
            // input wakes it at once (sixpockets_wake).
            int ms = static_cast<int>(loop->frontEnd->restLeft() * 1000.0);
            loop->slowed = true;
            emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, std::clamp(ms, 16, 250));
            return;
        }
        paceByDisplay(*loop);
        if (!step(*loop)) quit();
        return;
    }
    // Fast: whole 1/60 s frames for about half a display frame, then let the
    // page breathe. Only the picture they end on is drawn: the page shows no
    // other, and on a slow machine drawing each would hold the game near real
    // time. What a frame hands the page (a text box to lay out, a link to
    // open) ends the run of frames, so the page hears it before the next one.
    const double start = emscripten_get_now();
    loop->pageCalled = false;
    loop->frontEnd->holdDrawing(true);
    bool goOn = true;
    do goOn = loop->frontEnd->step();
    while (goOn && !loop->pageCalled && emscripten_get_now() - start < 8.0);
    loop->frontEnd->holdDrawing(false);
    loop->frontEnd->drawNow();
    noteScene(*loop);
    if (!goOn) quit();
}

}  // namespace

int runInBrowser(FrontEnd& frontEnd, bool fast) {
    static Loop loop;
    loop.frontEnd = &frontEnd;
    loop.fast = fast;
    // 0: the browser's animation frames pace the loop. The last 1 unwinds
    // main() without returning, so the front end and the game stay alive.
    current = &loop;
    EM_ASM({
        const wake = () => { if (Module._sixpockets_wake) Module._sixpockets_wake(); };
        for (const type of ['keydown', 'keyup', 'pointerdown', 'pointermove', 'pointerup', 'touchstart',
                            'touchmove', 'touchend', 'mousedown', 'mousemove', 'mouseup', 'resize', 'focus'])
            window.addEventListener(type, wake, {capture: true, passive: true});
    });
    emscripten_set_main_loop_arg(frame, &loop, 0, 1);
    return 0;
}

void openLink(const std::string& url) {
    if (current) current->pageCalled = true;
    EM_ASM({
        const url = UTF8ToString($0);
        if (Module.sixpocketsOpen) Module.sixpocketsOpen(url);
        else window.open(url, '_blank', 'noopener,noreferrer');
    }, url.c_str());
}

void vibrate(int ms) {
    EM_ASM({
        if (navigator.vibrate) navigator.vibrate($0);
    }, ms);
}

void showTextBox(bool on, const App::Area& area, int windowWidth, int windowHeight) {
    if (current) current->pageCalled = true;
    const double w = std::max(1, windowWidth), h = std::max(1, windowHeight);
    // As parts of the window: the page lays them over the canvas whatever its pixel ratio.
    EM_ASM({
        if (Module.sixpocketsTextBox) Module.sixpocketsTextBox($0, $1, $2, $3, $4);
    }, on ? 1 : 0, area.left / w, area.top / h, area.width / w, area.height / h);
}

void syncFiles() {
    EM_ASM({
        if (Module.sixpocketsSync) Module.sixpocketsSync();
    });
}

}  // namespace platform::sdl::web

// Input came in: the loop goes back to the display's frames.
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_wake() {
    if (platform::sdl::web::current) platform::sdl::web::paceByDisplay(*platform::sdl::web::current);
}

// The page is put away (hidden, or left): a phone may end it without another
// word, so the game keeps what it must now, as on its own way out.
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_leave() { platform::Engine::get().app.leave(); }

// The page's safe-area insets in points (CSS pixels): into window pixels by
// the canvas's own ratio, for the table's layout.
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_safe_insets(double top, double right, double bottom, double left,
                                                            double pixelsPerPoint) {
    auto& app = platform::Engine::get().app;
    auto px = [&](double v) { return static_cast<float>(std::max(0.0, v) * pixelsPerPoint); };
    app.safeInsets = {px(top), px(right), px(bottom), px(left)};
    app.pixelsPerPoint = pixelsPerPoint > 0 ? static_cast<float>(pixelsPerPoint) : 1.0f;
    sixpockets_wake();
}

// The page's text box after an edit: its whole text, a character (code
// point) at a time, so no string needs handing over.
namespace {
std::string boxText;
}
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_text_begin() { boxText.clear(); }
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_text_char(unsigned cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    auto put = [](unsigned v) { boxText += static_cast<char>(v); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_text_end() {
    platform::Engine::get().input.textReplaced(boxText);
    sixpockets_wake();
}

// A key pressed and let go, as the page's own buttons give it.
namespace {
void pushKey(SDL_Keycode sym, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    sixpockets_wake();
}
}  // namespace

// The page's back button: the game's back key, as a phone's back key gives it.
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_back() { pushKey(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK); }

// The text box's Return (the phone keyboard's "done"): the game's Return.
extern "C" EMSCRIPTEN_KEEPALIVE void sixpockets_text_done() { pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN); }
