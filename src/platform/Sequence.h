#pragma once
// Timed sequences: C++20 coroutines owned by an object.
//
//   platform::Task fade() { while (...) { ...; co_await platform::nextFrame(); } }
//   platform::startSequence(*gameObject, fade());
//
// A sequence runs at once up to its first wait; after that the engine resumes
// it in the sequence phase of a later frame once its wait is over. Waits in
// seconds use game time. Sequences die with their object.
//
// until() predicates capture plain pointers or references, never owning
// handles: g++ 12 mishandles the lifetime of temporaries inside a co_await
// expression, and a captured shared_ptr there is released twice.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace platform {

class GameObject;

struct Task {
    struct promise_type {
        std::function<bool()> ready;  // empty: next frame
        double dueTime = -1;          // >= 0: game time to wait for
        std::uint64_t suspendedFrame = 0;
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle h) : handle(h) {}
    Task(Task&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    ~Task() {
        if (handle) handle.destroy();
    }
    Handle release() {
        Handle h = handle;
        handle = {};
        return h;
    }
    Handle handle;
};

std::uint64_t currentFrame();
double currentGameTime();

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().ready = nullptr;
        h.promise().dueTime = -1;
        h.promise().suspendedFrame = currentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().ready = nullptr;
        h.promise().dueTime = currentGameTime() + seconds;
        h.promise().suspendedFrame = currentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) {
        h.promise().ready = std::move(pred);
        h.promise().dueTime = -1;
        h.promise().suspendedFrame = currentFrame();
    }
    void await_resume() const noexcept {}
};

inline WaitNextFrame nextFrame() { return {}; }
inline WaitSeconds seconds(float s) { return {s}; }
inline WaitUntil until(std::function<bool()> pred) { return {std::move(pred)}; }

// Hands the sequence to the engine; it belongs to obj.
void startSequence(GameObject& obj, Task task);

}  // namespace platform
