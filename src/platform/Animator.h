#pragma once
// Animation controller: named states played from their start with a speed.
// A state is a function of the time into it, applied to the object each
// frame (a pulse, a bounce, a blink) over its length, looping or not.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class GameObject;

struct Animator {
    struct State {
        std::string name;
        float length = 1;
        bool loop = false;
        std::function<void(GameObject&, float t)> apply;  // t in seconds into the state
        // False for a state that only re-applies a constraint each frame
        // (follow another object) and moves nothing by itself: it lets the
        // game rest. A playing state that moves keeps it awake.
        bool moves = true;
    };

    GameObject* gameObject = nullptr;
    std::vector<State> states;
    float speed = 1;

    // Starts the named state at normalized time (0 = its start).
    void play(const std::string& state, float normalizedTime = 0);
    void update();
    bool isPlaying() const;
    const std::string& current() const { return current_; }
    float stateTime() const { return time_; }

private:
    const State* find(const std::string& name) const;
    std::string current_;
    float time_ = 0;
};

}  // namespace platform
