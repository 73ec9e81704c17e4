#pragma once
// Turns SDL events into Engine::input: the mouse is finger 0 (down, moves
// while a button is held, up), real touches are fingers 1 and up; positions
// become screen pixels with y up. Keys: Escape and the phone's back key are
// Key::Escape, the arrows, Space, F12, and both keypad and plain digits 1-9
// are Keypad1..9. A resize re-reads the window's pixel size; closing the
// window asks the game to quit.
#include <cstdint>
#include <utility>
#include <vector>

union SDL_Event;

namespace platform::sdl {

class Window;

class EventPump {
public:
    explicit EventPump(Window& window) : window_(window) {}

    // Handles every pending event.
    void poll();
    // True when the event matters to the game (input, quit, a resize, the
    // window uncovered): a resting loop wakes for it.
    bool handle(const SDL_Event& e);
    // Whether the window showed again or changed since the last call: its
    // picture must be drawn again even if the game's did not change.
    bool takeExposed() {
        bool e = exposed_;
        exposed_ = false;
        return e;
    }
    // What the renderer lost since the last call: 0 nothing, 1 its render
    // targets, 2 every texture.
    int takeLostTextures() {
        int l = lost_;
        lost_ = 0;
        return l;
    }

private:
    int fingerFor(std::int64_t sdlFinger, bool create);
    void releaseFinger(std::int64_t sdlFinger);

    Window& window_;
    bool mouseDown_ = false;
    bool exposed_ = false;
    int lost_ = 0;
    std::vector<std::pair<std::int64_t, int>> fingers_;  // SDL finger -> our finger id
};

}  // namespace platform::sdl
