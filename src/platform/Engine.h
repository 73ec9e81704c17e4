#pragma once
// The engine: the current scene, the game clock, delayed calls, timed
// sequences, tweens, input and application services, stepped once a frame.
//
// Frame order (Engine::frame):
//   1. input: queued events become this frame's touches and keys; UI events
//      (button clicks, drags) are dispatched
//   2. start hooks of components added since the last frame
//   3. fixed physics steps for the accumulated game time, each:
//      fixedUpdate hooks -> world step -> contact and trigger callbacks
//   4. update hooks of active objects
//   5. due delayed calls, in order of due time
//   6. timed sequences whose wait is over
//   7. tweens
//   8. deferred destruction, then a requested scene change (the new scene's
//      start hooks run at once, so it is never drawn unstarted)
// The front end then renders and presents, only when the picture changed.
//
// Rest: a frame in which no input came or is held, no start hook, delayed
// call, timed sequence or tween ran, no body moved and no animation played
// is quiet. After two quiet frames nothing can change before the next timed
// call or wait is due (update hooks only react to state, and state did not
// change), so the front end may stop running frames until then, or until
// input comes (restFor), and then moves the clocks on in one go (rest).
//
// Game time advances by the frame's real delta times the time scale (0 while
// paused). The wall clock (touch gestures) is real time when live and
// simulated unscaled time in the headless harness and under --fast.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Ops.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"
#include "platform/Tween.h"
#include "platform/Value.h"

namespace platform {

class Engine {
public:
    static Engine& get();

    // Drops the scene and every pending call; registered scenes stay.
    void reset();

    // Scenes
    using SceneBuilder = std::function<void(Scene&)>;
    void registerScene(int index, SceneBuilder build);
    void loadScene(int index);     // at the end of this frame
    bool sceneChangePending() const { return pendingScene_ >= 0; }
    void loadSceneNow(int index);  // at once (boot, tests)
    Scene& scene() { return *scene_; }
    int sceneIndex() const { return scene_->index(); }
    std::function<void(int)> onSceneLoaded;

    // Clocks
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    float timeScale = 1;
    float fixedDelta = 1.0f / 60.0f;
    int maxStepsPerFrame = 8;
    // A frame this close to a whole physics step runs that step (the step
    // stays 1/60 s; the physics runs up to this far ahead of game time), so
    // a live frame that comes a little early still moves the balls instead of
    // showing the last picture again and jumping two steps the frame after.
    // Live loops set it; 0 where frames are exact (--fast, the harness).
    double stepTolerance = 0;
    std::uint64_t frameCount() const { return frame_; }
    double wallTime() const;
    void useSimulatedWallClock(bool on) { simulatedWall_ = on; }
    double unscaledTime() const { return unscaledTime_; }

    // One whole frame of realDt seconds (unscaled).
    void frame(float realDt);
    // A frame of game time that takes none of the player's: the unscaled
    // clock (scripts, the simulated wall clock) stands still. For a game
    // played ahead at once.
    void frameAhead(float dt);

    // Unscaled seconds from now during which frames would change nothing: 0
    // while anything moves or waits frame by frame; +infinity when nothing
    // at all is due.
    double restFor() const;
    // Moves the clocks on by an unscaled span spent at rest (at most restFor()).
    void rest(double seconds);
    // For components that change something every frame (animations): keeps
    // the game from resting after this frame.
    void keepAwake() { quiet_ = false; }
    // Outside work that wants frames to keep running (a web request in flight).
    std::vector<std::function<bool()>> busyChecks;
    // Work that runs whole frames of its own in place of the next frames (a
    // continued game played again up to where it was left): the front end
    // calls it, outside any frame, instead of a frame of its own, with no
    // input let through, until it answers false.
    std::function<bool()> runAhead;

    // Delayed call of operation `name` of comp after `delay` seconds of game time.
    template <class T>
    void invoke(T& comp, std::string_view name, float delay, Value arg = {}) {
        static_assert(requires { comp.gameObject; }, "a component needs a gameObject field for delayed calls");
        if (!hasOp<T>(name)) {
            log::debug("no operation " + std::string(name) + " to invoke");
            return;
        }
        Delayed d;
        d.alive = comp.gameObject->aliveToken();
        d.owner = comp.gameObject;
        d.target = &comp;
        d.call = [](void* q, std::string_view n, const Value& v) { return dispatchOp(*static_cast<T*>(q), n, v); };
        d.name = std::string(name);
        d.due = time_ + delay;
        d.seq = nextSeq_++;
        d.arg = std::move(arg);
        delayed_.push_back(std::move(d));
    }
    int pendingInvokes() const { return static_cast<int>(delayed_.size()); }

    // Sequences and tweens
    void addSequence(GameObject& owner, Task::Handle h);
    int runningSequences() const { return static_cast<int>(sequences_.size()); }
    struct TweenState;
    void addTween(TweenState t);
    const std::vector<TweenState>& tweens() const { return tweens_; }

    Input input;
    App app;
    AudioDevice audio;
    GameObject* mainCamera = nullptr;

    // Extra work run right after input (UI event dispatch is installed here).
    std::vector<std::function<void()>> afterInput;

    struct TweenState {
        enum Kind { WorldX, LocalX, Scale } kind = WorldX;
        std::weak_ptr<char> alive;
        GameObject* obj = nullptr;
        Vec3 from{}, to{};
        float duration = 0, delay = 0, elapsed = 0;
        bool begun = false;
        Ease ease = Ease::Linear;
        std::function<void()> done;
    };

private:
    Engine();
    struct Delayed {
        std::weak_ptr<char> alive;
        GameObject* owner = nullptr;
        void* target = nullptr;
        bool (*call)(void*, std::string_view, const Value&) = nullptr;
        std::string name;
        double due = 0;
        std::uint64_t seq = 0;
        Value arg;
    };
    struct Seq {
        std::weak_ptr<char> alive;
        GameObject* owner = nullptr;
        Task::Handle handle;
    };
    // Gone, or marked for destruction at the end of this frame.
    static bool dead(const std::weak_ptr<char>& alive, const GameObject* o) {
        return alive.expired() || !o || o->destroyed();
    }

    void runDelayed();
    void runSequences();
    void runTweens();
    void applySceneChange();

    std::vector<SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    int pendingScene_ = -1;
    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float deltaTime_ = 0;
    std::uint64_t frame_ = 0, nextSeq_ = 0;
    bool simulatedWall_ = false;
    bool quiet_ = false;
    int quietFrames_ = 0;
    double wallStart_ = 0;
    std::vector<Delayed> delayed_;
    std::vector<Seq> sequences_;
    std::vector<TweenState> tweens_;
};

inline Engine& engine() { return Engine::get(); }

template <class T>
void invoke(T& comp, std::string_view name, float delay, Value arg = {}) {
    Engine::get().invoke(comp, name, delay, std::move(arg));
}

}  // namespace platform
