/*
 * Drives the current scene one frame at a time and keeps the timed work that hangs on its objects:
 * delayed calls, coroutine sequences and tweens. Each entry holds a weak token of its owner, and
 * the run methods drop entries whose owner is gone. A frame starts quiet_ from the input, later
 * steps clear it when something happens, and restFor() turns a run of quiet frames into a span
 * that the caller hands to rest(). The tween and sequence functions at the end feed the same
 * single engine.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/Physics.h"
#include "platform/Worker.h"

namespace platform {

Engine& Engine::get() {
    static Engine e;
    return e;
}

Engine::Engine() : scene_(std::make_unique<Scene>(-1)) {
    wallStart_ = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The App is replaced whole, so its onLeave, vibrator and opener hooks go and must be set again,
// as must afterInput and busyChecks. The audio device's functions and onSceneLoaded stay.
void Engine::reset() {
    // The list owns raw coroutine handles, which clear() would not free.
    for (auto& s : sequences_) s.handle.destroy();
    sequences_.clear();
    delayed_.clear();
    tweens_.clear();
    scene_.reset();
    physicsReset();
    runAhead = nullptr;
    scene_ = std::make_unique<Scene>(-1);
    pendingScene_ = -1;
    time_ = unscaledTime_ = accumulator_ = 0;
    deltaTime_ = 0;
    frame_ = 0;
    timeScale = 1;
    input.clear();
    app = App{};
    audio.history.clear();
    mainCamera = nullptr;
    afterInput.clear();
    busyChecks.clear();
    quiet_ = false;
    quietFrames_ = 0;
    stepTolerance = 0;
}

double Engine::wallTime() const {
    if (simulatedWall_) return unscaledTime_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - wallStart_;
}

void Engine::registerScene(int index, SceneBuilder build) {
    if (index < 0) return;
    // Gaps are filled with empty builders: registering 3 first makes four slots, and loading 0 to
    // 2 then logs an error.
    if (builders_.size() <= static_cast<size_t>(index)) builders_.resize(static_cast<size_t>(index) + 1);
    builders_[static_cast<size_t>(index)] = std::move(build);
}

// Only one request is held, so the last one made before the frame ends wins.
void Engine::loadScene(int index) { pendingScene_ = index; }

void Engine::loadSceneNow(int index) {
    pendingScene_ = index;
    applySceneChange();
}

void Engine::applySceneChange() {
    if (pendingScene_ < 0) return;
    int index = pendingScene_;
    // Cleared before the builder and start hooks run, so a load that they ask for is kept for the
    // next frame.
    pendingScene_ = -1;
    // The old scene's calls, sequences and tweens die with its objects.
    for (auto& s : sequences_) s.handle.destroy();
    sequences_.clear();
    delayed_.clear();
    tweens_.clear();
    mainCamera = nullptr;
    // scene_ is null from here until the new Scene is made, so nothing torn down here may call
    // scene().
    scene_.reset();
    physicsReset();
    scene_ = std::make_unique<Scene>(index);
    if (static_cast<size_t>(index) < builders_.size() && builders_[static_cast<size_t>(index)])
        builders_[static_cast<size_t>(index)](*scene_);
    else
        log::error("no scene " + std::to_string(index));
    // Started before it is first drawn; game time has not moved on since the
    // load was asked for, so every start's delayed calls count from the same moment.
    scene_->runStarts();
    if (onSceneLoaded) onSceneLoaded(index);
}

void Engine::frameAhead(float dt) {
    frame(dt);
    // Taken back only after the frame, so code running inside it still sees the unscaled clock dt
    // ahead.
    unscaledTime_ -= dt;
}

void Engine::frame(float realDt) {
    ++frame_;
    unscaledTime_ += realDt;
    deltaTime_ = realDt * timeScale;
    time_ += deltaTime_;

    input.beginFrame();
    quiet_ = input.quiet();
    // What the worker thread finished (a write's result, a decoded picture).
    worker::poll();
    for (auto& f : afterInput) f();

    if (scene_->startPending()) quiet_ = false;
    scene_->runStarts();

    accumulator_ += deltaTime_;
    int steps = 0;
    // With a tolerance of 0.002 a frame of 0.015 s still runs a step, leaving about -0.0017 that
    // later frames make up. At the default settings a 0.5 s frame runs 8 steps and drops the
    // remaining 0.37 s, though time_ has moved the full 0.5.
    while (accumulator_ >= fixedDelta - stepTolerance && steps < maxStepsPerFrame) {
        accumulator_ -= fixedDelta;
        ++steps;
        scene_->runFixedUpdates();
        physicsStep(fixedDelta);
    }
    // Dropping the backlog keeps a slow frame from snowballing.
    if (steps == maxStepsPerFrame && accumulator_ > fixedDelta) accumulator_ = 0;
    if (physicsMoving()) quiet_ = false;

    scene_->runUpdates();
    runDelayed();
    runSequences();
    // Asked before runTweens(), which may remove the last tween in the very frame it moved
    // something.
    if (!tweens_.empty()) quiet_ = false;
    runTweens();
    scene_->flushDestroyed();
    if (pendingScene_ >= 0) quiet_ = false;
    applySceneChange();
    quietFrames_ = quiet_ ? quietFrames_ + 1 : 0;
}

double Engine::restFor() const {
    if (quietFrames_ < 2 || !tweens_.empty() || pendingScene_ >= 0 || scene_->startPending()) return 0;
    for (auto& busy : busyChecks)
        if (busy()) return 0;
    if (worker::pending() > 0) return 0;
    double due = std::numeric_limits<double>::infinity();  // game time
    for (auto& d : delayed_) due = std::min(due, d.due);
    for (auto& s : sequences_) {
        if (!s.handle) continue;
        auto& p = s.handle.promise();
        if (p.ready || p.dueTime < 0) return 0;  // waits frame by frame
        due = std::min(due, p.dueTime);
    }
    if (due == std::numeric_limits<double>::infinity()) return due;
    if (timeScale <= 0) return std::numeric_limits<double>::infinity();  // paused: game time stands
    // Game time back to unscaled: a call due in 3 s at time scale 0.5 gives 6.
    return std::max(0.0, (due - time_) / timeScale);
}

void Engine::rest(double seconds) {
    // The test also turns away NaN. The span must be finite, or the clocks never come back. The
    // accumulator is left alone, so physics does not catch up on the rest.
    if (!(seconds > 0)) return;
    unscaledTime_ += seconds;
    time_ += seconds * timeScale;
}

void Engine::runDelayed() {
    std::uint64_t limit = nextSeq_;  // calls made while running wait for the next frame
    for (;;) {
        // The list is searched afresh each round because a call may add to it. The earliest due
        // time goes first, and equal times go in the order they were asked for.
        size_t best = delayed_.size();
        for (size_t i = 0; i < delayed_.size(); ++i) {
            auto& d = delayed_[i];
            if (d.seq >= limit || d.due > time_ + 1e-9) continue;
            if (best == delayed_.size() || d.due < delayed_[best].due ||
                (d.due == delayed_[best].due && d.seq < delayed_[best].seq))
                best = i;
        }
        if (best == delayed_.size()) break;
        // Moved out and erased before the call, which may grow the list and move its entries.
        Delayed d = std::move(delayed_[best]);
        quiet_ = false;
        delayed_.erase(delayed_.begin() + static_cast<long>(best));
        if (dead(d.alive, d.owner)) continue;
        d.call(d.target, d.name, d.arg);
    }
    // Calls not yet due go too once their owner is dead, so they cannot shorten a rest.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return dead(d.alive, d.owner); }),
                   delayed_.end());
}

void Engine::addSequence(GameObject& owner, Task::Handle h) {
    if (!h) return;
    if (h.done()) {
        h.destroy();
        return;
    }
    // From here the engine owns the handle and must destroy it.
    sequences_.push_back({owner.aliveToken(), &owner, h});
}

void Engine::runSequences() {
    // Sequences added during the pass lie beyond n and wait for the next frame.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
        auto& s = sequences_[i];
        if (!s.handle) continue;
        if (dead(s.alive, s.owner)) {
            s.handle.destroy();
            // Emptied rather than erased, so indices hold until the sweep at the end.
            s.handle = {};
            continue;
        }
        auto& p = s.handle.promise();
        // A sequence that suspended in this frame resumes in a later one at the earliest.
        if (p.suspendedFrame >= frame_) continue;
        if (p.dueTime >= 0 && time_ + 1e-9 < p.dueTime) continue;
        if (p.ready && !p.ready()) continue;
        Task::Handle h = s.handle;
        quiet_ = false;
        h.resume();
        // resume() may have started sequences: re-read by index.
        if (h.done()) {
            h.destroy();
            sequences_[i].handle = {};
        }
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const Seq& s) { return !s.handle; }),
                     sequences_.end());
}

void Engine::addTween(TweenState t) { tweens_.push_back(std::move(t)); }

void Engine::runTweens() {
    size_t n = tweens_.size();
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        if (dead(tweens_[i].alive, tweens_[i].obj)) {
            tweens_[i].obj = nullptr;
            continue;
        }
        auto& t = tweens_[i];
        t.elapsed += deltaTime_;
        if (t.elapsed < t.delay) continue;
        GameObject& o = *t.obj;
        // The start value is read when the delay is over, so moves made during the delay count.
        if (!t.begun) {
            t.begun = true;
            Vec3 p = o.position(), lp = o.localPosition();
            if (t.kind == TweenState::WorldX) t.from = {p.x, 0, 0};
            if (t.kind == TweenState::LocalX) t.from = {lp.x, 0, 0};
            if (t.kind == TweenState::Scale) t.from = o.localScale();
        }
        // With delay 0.5 and duration 2, an elapsed time of 1 gives k = 0.25; a linear move from
        // 10 to 30 then stands at 15. A zero duration ends at once.
        float k = t.duration > 0 ? (t.elapsed - t.delay) / t.duration : 1.0f;
        float e = easing::apply(t.ease, k);
        auto lerp = [e](float a, float b) { return a + (b - a) * e; };
        if (k >= 1) e = 1;
        // At the end the target is set outright, so no rounding of the ease is left in the final
        // value.
        switch (t.kind) {
            case TweenState::WorldX: {
                Vec3 p = o.position();
                p.x = k >= 1 ? t.to.x : lerp(t.from.x, t.to.x);
                o.setPosition(p);
                break;
            }
            case TweenState::LocalX: {
                Vec3 p = o.localPosition();
                p.x = k >= 1 ? t.to.x : lerp(t.from.x, t.to.x);
                o.setLocalPosition(p);
                break;
            }
            case TweenState::Scale:
                o.setLocalScale(k >= 1 ? t.to
                                       : Vec3{lerp(t.from.x, t.to.x), lerp(t.from.y, t.to.y), lerp(t.from.z, t.to.z)});
                break;
        }
        if (k >= 1) {
            auto done = std::move(tweens_[i].done);
            // Cleared before done runs, so runningOn() no longer counts this tween there.
            tweens_[i].obj = nullptr;
            if (done) done();  // may add tweens: tweens_ may move
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const TweenState& t) { return !t.obj; }),
                  tweens_.end());
}

// Sequence.h helpers
std::uint64_t currentFrame() { return Engine::get().frameCount(); }
double currentGameTime() { return Engine::get().time(); }
void startSequence(GameObject& obj, Task task) { Engine::get().addSequence(obj, task.release()); }

// Tween.h
namespace tween {
namespace {
// A new tween does not replace one already on the object: both write each frame, and the later
// added has the last word.
void add(Engine::TweenState::Kind kind, GameObject& obj, Vec3 to, float duration, Ease ease, float delay, Done done) {
    Engine::TweenState t;
    t.kind = kind;
    t.alive = obj.aliveToken();
    t.obj = &obj;
    t.to = to;
    t.duration = duration;
    t.delay = delay;
    t.ease = ease;
    t.done = std::move(done);
    Engine::get().addTween(std::move(t));
}
}  // namespace

void moveX(GameObject& obj, float to, float duration, Ease ease, float delay, Done done) {
    add(Engine::TweenState::WorldX, obj, {to, 0, 0}, duration, ease, delay, std::move(done));
}
void moveLocalX(GameObject& obj, float to, float duration, Ease ease, float delay, Done done) {
    add(Engine::TweenState::LocalX, obj, {to, 0, 0}, duration, ease, delay, std::move(done));
}
void scale(GameObject& obj, Vec3 to, float duration, Ease ease, float delay, Done done) {
    add(Engine::TweenState::Scale, obj, to, duration, ease, delay, std::move(done));
}
// Tweens still in their delay count as well.
int runningOn(const GameObject& obj) {
    int n = 0;
    for (auto& t : Engine::get().tweens())
        if (t.obj == &obj) ++n;
    return n;
}
}  // namespace tween

}  // namespace platform
