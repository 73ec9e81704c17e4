#pragma once
// The game's window and its SDL renderer. Portrait 540 x 960 by default and
// resizable; the 720 x 1280 canvas is letterboxed into whatever size it has.
// It keeps Engine::app.screenWidth/Height equal to the renderer's pixel size
// (platform::view does its maths from those), fills the locale and honours
// keepScreenAwake. Headless runs use SDL's dummy drivers and the software
// renderer, so screenshots work without a display.
//
// In a window the renderer is SDL's accelerated one where a GPU draws, and
// SDL's software renderer onto the window surface where OpenGL would only be
// a software rasteriser (Mesa's llvmpipe or softpipe: Xvfb, a VM): the same
// pixels for a fraction of the CPU and memory. Config::renderer overrides.
#include <string>

#include "platform/App.h"
#include "platform/Math.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform::sdl {

class Window {
public:
    struct Config {
        int width = 540, height = 960;
        bool headless = false;
        std::string title = "Six Pockets";
        std::string renderer;  // "software", "accelerated" or empty: by the machine
        bool vsync = true;     // an accelerated renderer presents on the display's refresh (not under --fast)
    };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Sets the dummy drivers first when headless, so call it before SDL_Init.
    static void prepareDrivers(bool headless);

    // Needs SDL's video subsystem. False (and a log line) when no window or
    // renderer could be made.
    bool open(const Config& config);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Whether presenting waits for the display's refresh.
    bool vsync() const { return vsync_; }

    // Re-reads the pixel size after a resize.
    void updateSize();
    // Window coordinates (SDL's points, y down) to screen pixels (y up).
    Vec2 toScreen(float x, float y) const;
    // Follows app.keepScreenAwake; cheap, called every frame.
    void applyAppRequests();

    static void fillLocale();

    // Why the machine gets the software renderer, or empty when a GPU may be
    // there (then the accelerated renderer is tried and asked what draws).
    static std::string softwareReason();
    // Whether an OpenGL renderer name is a software rasteriser's.
    static bool softwareRasteriser(const std::string& glRenderer);

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool headless_ = false;
    bool vsync_ = false;
    int awake_ = -1;  // last applied keepScreenAwake, -1 before the first
    int text_ = -1;   // last applied wantsText, -1 before the first
    App::Area textArea_;  // where the page's text box was last put
};

}  // namespace platform::sdl
