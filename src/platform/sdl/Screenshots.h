#pragma once
// PNG screenshots for --screenshots DIR: the first frame of every scene
// drawn after its start hooks ran ("scene<N>-<frame>.png"), each script
// `screenshot NAME` ("NAME.png"), F12 ("f12-<frame>.png") and the last frame
// before quitting ("quit.png"). capture() runs after drawing and before
// presenting, while the frame is still in the renderer's target.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace platform::sdl {

class Screenshots {
public:
    Screenshots(SDL_Renderer* renderer, std::string dir);

    // Chains into Engine::onSceneLoaded so every scene load is noticed; the
    // scene already loaded counts as new.
    void install();
    void request(const std::string& name) { requests_.push_back(name); }
    // Whether the frame about to be drawn is to be captured.
    bool due() const;
    // Writes whatever is due for the frame just drawn.
    void capture();

    // Reads the renderer's target into a PNG file; false (and a log line) on failure.
    static bool save(SDL_Renderer* renderer, const std::string& path);

    int written() const { return written_; }

private:
    void write(const std::string& name);

    SDL_Renderer* renderer_;
    std::string dir_;
    bool sceneShotDue_ = true;
    std::uint64_t loadedAtFrame_ = 0;
    bool quitWritten_ = false;
    std::vector<std::string> requests_;
    int written_ = 0;
};

}  // namespace platform::sdl
