#pragma once
// Boots the platform headless for a test: a fresh engine, a temporary data
// directory, the simulated wall clock, the log kept quiet but readable.
// Frames advance 1/60 s of game time each.
#include <functional>
#include <string>

#include "platform/Engine.h"

namespace support {

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static constexpr float kFrame = 1.0f / 60.0f;

    void step(int frames = 1);
    // Each frame's real delta from now on: a game in a real window, whose
    // frames come late or early. Empty: back to kFrame.
    void setFrameTimes(std::function<float()> next) { frameTime_ = std::move(next); }
    // Steps whole frames until `seconds` of unscaled time have passed.
    void run(float seconds);
    // Steps until pred() holds or maxSeconds pass; true when it held.
    template <class Pred>
    bool runUntil(Pred pred, float maxSeconds) {
        int frames = static_cast<int>(maxSeconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }

    platform::Engine& engine() { return platform::Engine::get(); }
    platform::Scene& scene() { return engine().scene(); }
    const std::string& dataDir() const { return dataDir_; }
    std::string file(const std::string& name) const { return dataDir_ + "/" + name; }
    std::string readFile(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& text) const;

    // Input in screen pixels (origin bottom left).
    void touchDown(float x, float y, int finger = 0);
    void touchMove(float x, float y, int finger = 0);
    void touchUp(float x, float y, int finger = 0);
    void pressKey(platform::Key k);  // down this frame, up the next
    void holdKey(platform::Key k, bool down);
    // Touch down and up on the screen centre of an active object.
    bool tap(const std::string& objectName);

private:
    std::string dataDir_;
    std::function<float()> frameTime_;
};

}  // namespace support
