#pragma once
// The game's one helper thread: file writes and picture decodes run there,
// so a frame never waits for a disk or a decoder. Writes run in the order
// they were posted, each before any decode still waiting; decodes in their
// order after them. Everything else, game logic included, stays on the main
// thread.
//
// A job runs on the worker; its `done` runs afterwards on the main thread,
// from poll(), which the engine calls once a frame. A job must not touch the
// game or the engine: it hands its result to `done`. A job dropped at quit
// still gets its `done`, with its result untouched.
//
// Before start() (tests, and always in the browser build, which has no
// threads) jobs wait for poll() and run there, one a call, so a frame does
// at most one decode.
#include <functional>

namespace platform::worker {

void start();
bool running();
// Runs every job posted so far (decodes that may be dropped are dropped),
// runs their completions, then stops the thread: at quit, before the process
// ends. Safe to call when not running.
void finish();

enum class Kind {
    MustRun,   // a file write: at quit it still runs
    MayDrop,   // a decode nobody will see after quit
};
void post(std::function<void()> job, std::function<void()> done = {}, Kind kind = Kind::MustRun);

// Main thread: runs the completions of finished jobs (and, without the
// thread, one waiting job).
void poll();
// Jobs posted whose completion has not run yet.
int pending();

// Run on the worker thread as it ends: the front end frees what its
// libraries keep for each thread there (SDL's error text).
void setAtThreadEnd(void (*hook)());

}  // namespace platform::worker
