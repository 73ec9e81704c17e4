/*
 * Keeps a bounded list of log lines in one process-wide state and echoes them to standard error on
 * request. info(), error() and a verbose debug() all end in add(), which appends and prints under
 * one lock, so lines from two threads do not mix.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace platform::log {
namespace {
struct State {
    std::vector<Line> lines;
    bool echo = true;
    bool verbose = false;
};
State& state() {
    static State s;
    return s;
}
constexpr size_t kKeep = 4096;  // bounded, so a long soak run does not grow without end

// The worker thread may log too (a file it could not read).
std::mutex& mutex() {
    static std::mutex m;
    return m;
}

void add(Level level, std::string_view text) {
    std::lock_guard lock(mutex());
    auto& s = state();
    // Dropping half at once keeps the costly shift rare: at 4096 lines the oldest 2048 go, and the
    // next 2048 appends move nothing.
    if (s.lines.size() >= kKeep) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeep / 2);
    s.lines.push_back({level, std::string(text)});
    if (s.echo)
        std::fprintf(stderr, "%s %.*s\n", level == Level::Error ? "[error]" : "[info]",
                     static_cast<int>(text.size()), text.data());
}
}  // namespace

void info(std::string_view text) { add(Level::Info, text); }
void error(std::string_view text) { add(Level::Error, text); }
void debug(std::string_view text) {
    if (state().verbose) add(Level::Info, text);
}
void setEcho(bool toStderr) { state().echo = toStderr; }
void setVerbose(bool on) { state().verbose = on; }
const std::vector<Line>& lines() { return state().lines; }
// Matches a substring of a single line, and only among the lines still kept.
bool contains(std::string_view text) {
    for (auto& l : state().lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
void clear() { state().lines.clear(); }

}  // namespace platform::log
