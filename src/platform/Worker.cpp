/*
 * Runs posted jobs on one background thread and their completions on the thread that calls poll().
 * A job goes from queue to finished, and poll() takes it from there and calls its completion. With
 * no thread started, or under Emscripten, poll() runs the queued work itself, one job per call.
 * finish() empties the queue, ends the thread if there is one and delivers the completions.
 */
#include "platform/Worker.h"

#include <deque>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace platform::worker {
namespace {

struct Job {
    std::function<void()> work, done;
    Kind kind = Kind::MustRun;
};

#ifndef __EMSCRIPTEN__
// The mutex guards both deques, the two flags and atEnd. The pending count needs no lock because
// the worker thread does not touch it.
struct State {
    std::mutex m;
    std::condition_variable wake;
    std::deque<Job> queue;     // posted, not started
    std::deque<Job> finished;  // ran, completion due on the main thread
    std::thread thread;
    bool stopping = false;
    bool dropOptional = false;
    int pending = 0;  // main thread only
    void (*atEnd)() = nullptr;
};
State& state() {
    static State s;
    return s;
}

void loop() {
    auto& s = state();
    std::unique_lock lock(s.m);
    for (;;) {
        s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
        // Stopping alone does not end the loop: the jobs still queued are taken first, and the
        // thread leaves once the queue is empty.
        if (s.queue.empty()) {  // stopping, nothing left
            if (s.atEnd) s.atEnd();
            return;
        }
        // A write goes before a decode that waits: a hostile picture may keep
        // the worker busy for seconds, a finished game must not wait for it.
        // Writes keep their order among themselves.
        auto next = s.queue.begin();
        // With an optional job, write A and write B queued in that order, A runs first, then B,
        // then the optional one.
        for (auto it = s.queue.begin(); it != s.queue.end(); ++it)
            if (it->kind == Kind::MustRun) {
                next = it;
                break;
            }
        Job job = std::move(*next);
        s.queue.erase(next);
        // Decided while the lock is held. A dropped job still moves to finished, so its completion
        // runs and the pending count comes back down.
        const bool run = !(s.dropOptional && job.kind == Kind::MayDrop);
        // Unlocked while the work runs, so post() and poll() need not wait for a long job.
        lock.unlock();
        if (run && job.work) job.work();
        // Releases what the work captured here on the worker, before the job is handed over.
        job.work = nullptr;
        lock.lock();
        s.finished.push_back(std::move(job));
    }
}
#else
struct State {
    std::deque<Job> queue;
    int pending = 0;
};
State& state() {
    static State s;
    return s;
}
#endif

}  // namespace

void start() {
#ifndef __EMSCRIPTEN__
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.thread.joinable()) return;
    // Clears what finish() set, so the worker can be started again after it.
    s.stopping = false;
    s.dropOptional = false;
    s.thread = std::thread(loop);
#endif
}

bool running() {
#ifndef __EMSCRIPTEN__
    return state().thread.joinable();
#else
    return false;
#endif
}

void post(std::function<void()> job, std::function<void()> done, Kind kind) {
    auto& s = state();
    // Counted on the calling thread and without the lock, so post() must be called from the same
    // thread as poll().
    ++s.pending;
#ifndef __EMSCRIPTEN__
    {
        std::lock_guard lock(s.m);
        s.queue.push_back({std::move(job), std::move(done), kind});
    }
    s.wake.notify_one();
#else
    s.queue.push_back({std::move(job), std::move(done), kind});
#endif
}

void poll() {
    auto& s = state();
#ifndef __EMSCRIPTEN__
    {
        // Nothing finished and nothing to run here: a frame allocates nothing
        // (an empty deque does). What finishes meanwhile comes next frame.
        std::lock_guard lock(s.m);
        if (s.finished.empty() && (s.thread.joinable() || s.queue.empty())) return;
    }
    std::deque<Job> done;
    Job inline_;
    bool runInline = false;
    {
        std::lock_guard lock(s.m);
        // Taken out under the lock but run after it is released, so a completion may call post()
        // without locking the mutex twice.
        done.swap(s.finished);
        if (!s.thread.joinable() && !s.queue.empty()) {
            inline_ = std::move(s.queue.front());
            s.queue.pop_front();
            runInline = true;
        }
    }
    if (runInline) {
        if (inline_.work) inline_.work();
        done.push_back(std::move(inline_));
    }
#else
    if (s.queue.empty()) return;
    std::deque<Job> done;
    {
        Job j = std::move(s.queue.front());
        s.queue.pop_front();
        if (j.work) j.work();
        done.push_back(std::move(j));
    }
#endif
    for (auto& j : done) {
        // Lowered first, so a completion that asks pending() no longer finds its own job counted.
        --s.pending;
        if (j.done) j.done();
    }
}

int pending() { return state().pending; }

// The worker thread calls the hook just before it ends, with the mutex held, so the hook must not
// call post(), poll() or anything else here that locks.
void setAtThreadEnd(void (*hook)()) {
#ifndef __EMSCRIPTEN__
    std::lock_guard lock(state().m);
    state().atEnd = hook;
#else
    (void)hook;
#endif
}

void finish() {
    auto& s = state();
#ifndef __EMSCRIPTEN__
    if (s.thread.joinable()) {
        {
            std::lock_guard lock(s.m);
            s.stopping = true;
            // Optional jobs not yet started are skipped from here on; one already running is still
            // waited for by the join.
            s.dropOptional = true;
        }
        s.wake.notify_one();
        s.thread.join();
    } else {
        // No thread: what waits runs here, writes only.
        std::deque<Job> left;
        {
            std::lock_guard lock(s.m);
            left.swap(s.queue);
        }
        for (auto& j : left) {
            if (j.kind == Kind::MustRun && j.work) j.work();
            j.work = nullptr;
            std::lock_guard lock(s.m);
            s.finished.push_back(std::move(j));
        }
    }
    // The thread is joined or the queue was run above, so this one call delivers all the
    // completions gathered so far.
    poll();
#else
    while (!s.queue.empty()) poll();
#endif
}

}  // namespace platform::worker
