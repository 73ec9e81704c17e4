/*
 * Converts SDL events and passes them to the engine's input, app or window. Touches go through a
 * small table that ties SDL's finger id to a low id from down to up, while the mouse keeps id 0
 * and a flag for its held button. What concerns drawing is only noted in exposed_ and lost_, until
 * the frame loop takes it. The result of handle() decides whether a rest ends; poll() ignores it.
 */
#include "platform/sdl/EventPump.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/sdl/Window.h"

namespace platform::sdl {
namespace {

// Returns false and leaves `out` unset for a key the game has no name for.
bool keyOf(SDL_Keycode k, Key& out) {
    if (k >= SDLK_1 && k <= SDLK_9) {
        // Counts on the digits being consecutive in both SDL's codes and Key: SDLK_3 is Keypad1 +
        // 2. Zero is not mapped.
        out = static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_1));
        return true;
    }
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        out = static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
        return true;
    }
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = Key::Escape; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_F12: out = Key::F12; return true;
        case SDLK_BACKSPACE: out = Key::Backspace; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = Key::Return; return true;
        default: return false;
    }
}

}  // namespace

void EventPump::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

// Gives -1 for a move or lift of a finger whose down was never seen, unless `create` is set.
int EventPump::fingerFor(std::int64_t sdlFinger, bool create) {
    for (auto& [f, id] : fingers_)
        if (f == sdlFinger) return id;
    if (!create) return -1;
    // The lowest free id from 1 up; 0 belongs to the mouse.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& p) { return p.second == id; })) ++id;
    // With fingers 1 and 2 down and 1 lifted, the next touch gets 1 again while the other keeps 2.
    fingers_.emplace_back(sdlFinger, id);
    return id;
}

void EventPump::releaseFinger(std::int64_t sdlFinger) {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const auto& p) { return p.first == sdlFinger; }),
                   fingers_.end());
}

// A resting loop also calls this with events it has already taken off the queue, so each must be
// dealt with in full here: poll() will not see it again.
bool EventPump::handle(const SDL_Event& e) {
    auto& engine = Engine::get();
    auto& input = engine.input;
    auto& app = engine.app;
    switch (e.type) {
        case SDL_QUIT: app.quit(); return true;
        case SDL_WINDOWEVENT:
            // The new size is read before the exposure is noted, so the redraw uses it. SDL sends
            // SIZE_CHANGED along with RESIZED, so RESIZED alone need not wake the loop.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                window_.updateSize();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                exposed_ = true;
                return true;
            }
            return false;
        case SDL_RENDER_TARGETS_RESET:
            // max keeps a 2 still waiting to be taken: losing the targets must not hide the loss
            // of every texture.
            lost_ = std::max(lost_, 1);
            exposed_ = true;
            return true;
        case SDL_RENDER_DEVICE_RESET:
            lost_ = 2;
            exposed_ = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events of their own; SDL's mouse copies of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            // Moves and releases count only while this is set, so a release without its press
            // never reaches the input.
            mouseDown_ = true;
            input.pointerDown(0, window_.toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            input.pointerMove(0, window_.toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
            mouseDown_ = false;
            input.pointerUp(0, window_.toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window, y down.
            Vec2 p{e.tfinger.x * static_cast<float>(app.screenWidth),
                   (1.0f - e.tfinger.y) * static_cast<float>(app.screenHeight)};
            // Only a down may add a finger to the table. The flip above turns a touch a quarter of
            // the way down a 960-pixel screen into y = 720.
            int id = fingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return false;
            if (e.type == SDL_FINGERDOWN) input.pointerDown(id, p);
            if (e.type == SDL_FINGERMOTION) input.pointerMove(id, p);
            if (e.type == SDL_FINGERUP) {
                input.pointerUp(id, p);
                // Freed after pointerUp, which still needs the id; without this the table would
                // grow and the id never be reused.
                releaseFinger(e.tfinger.fingerId);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key thus gives one down and one up, without the keyboard's repeats.
            if (e.key.repeat) return false;
            Key k;
            if (!keyOf(e.key.keysym.sym, k)) return false;
            input.keyEvent(k, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_TEXTINPUT:
            // The text sits inside the event itself, so this pointer is good only as long as `e`
            // is.
            input.textEvent(e.text.text);
            return true;
        default: return false;
    }
}

}  // namespace platform::sdl
