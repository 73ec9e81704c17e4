/*
 * Runs the engine inside a test, with a temporary data directory and a simulated wall clock.
 * Construction resets the engine and game state; input helpers then feed events to the engine, and
 * step() or run() advances it frame by frame. Destruction finishes worker jobs before resetting
 * the engine they might still use.
 */
#include "support/Harness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/GameKeeper.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/UiEvents.h"
#include "platform/View.h"
#include "platform/Worker.h"
#include "support/GameReset.h"

namespace support {

Harness::Harness() {
    char tmpl[] = "/tmp/sixpockets-test-XXXXXX";
    char* d = mkdtemp(tmpl);
    dataDir_ = d ? d : "/tmp";
    platform::files::setDataDir(dataDir_);
    platform::log::setEcho(false);
    platform::log::clear();
    auto& e = engine();
    e.reset();
    e.useSimulatedWallClock(true);
    platform::ui::install();
    // As the game's boot does: a continued game's kept replay is played ahead.
    app::gameKeeper::install();
    resetGameState();
}

Harness::~Harness() {
    // What a test left for the worker ends with it, as at quit.
    platform::worker::finish();
    engine().reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

// Each run-ahead call uses up one of the requested frames without calling frame(), and input given
// before it is dropped.
void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // As the front end does: work that runs frames of its own goes first.
        if (auto& ahead = engine().runAhead) {
            engine().input.clear();
            if (!ahead()) ahead = nullptr;
            continue;
        }
        engine().frame(frameTime_ ? frameTime_() : kFrame);
    }
}

// Adding a half before truncating rounds to the nearest frame: 2.6 frames' worth of time runs 3,
// 2.4 runs 2.
void Harness::run(float seconds) {
    int frames = static_cast<int>(seconds / kFrame + 0.5f);
    step(frames);
}

// A missing file reads as an empty string, so the two cases look alike.
std::string Harness::readFile(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Harness::writeFile(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

void Harness::touchDown(float x, float y, int finger) { engine().input.pointerDown(finger, {x, y}); }
void Harness::touchMove(float x, float y, int finger) { engine().input.pointerMove(finger, {x, y}); }
void Harness::touchUp(float x, float y, int finger) { engine().input.pointerUp(finger, {x, y}); }
void Harness::pressKey(platform::Key k) {
    engine().input.keyEvent(k, true);
    engine().input.keyEvent(k, false);
}
void Harness::holdKey(platform::Key k, bool down) { engine().input.keyEvent(k, down); }

// Press and release both arrive before another frame runs; false means no active object had that
// name.
bool Harness::tap(const std::string& objectName) {
    auto o = scene().findActive(objectName);
    if (!o) return false;
    auto p = platform::view::screenPositionOf(*o);
    touchDown(p.x, p.y);
    touchUp(p.x, p.y);
    return true;
}

}  // namespace support
