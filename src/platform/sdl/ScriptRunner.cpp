/*
 * Turns script text into a time-ordered list of commands and plays it against the engine's input.
 * Each line is cut into words as views into the caller's text, then becomes either a command or an
 * error with its line number, so one bad line does not stop the rest. Parsing touches no engine
 * state; object names are looked up only when a command runs. The runner walks the sorted list
 * with a single index that only moves forward, and remembers the last touch position, because a
 * release carries none of its own.
 */
#include "platform/sdl/ScriptRunner.h"

#include <limits>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/View.h"

namespace platform::sdl {
namespace {

// Carriage return counts as blank, so scripts with CRLF line ends parse the same although the file
// is read in binary.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the next word; `rest` keeps what follows it.
std::string_view word(std::string_view& rest) {
    // Trimmed before and after the cut, so callers can test `rest.empty()` to mean that no further
    // word follows. At the end of the line the returned word is empty.
    rest = trim(rest);
    size_t n = 0;
    while (n < rest.size() && !isBlank(rest[n])) ++n;
    std::string_view w = rest.substr(0, n);
    rest = trim(rest.substr(n));
    return w;
}

bool number(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word must be consumed: "12px" stops at 'p' and is refused. The finite check is
    // needed because from_chars accepts "inf" and "nan".
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Screenshot names become file names: plain characters only, no way out of the folder.
bool safeFileName(std::string_view s) {
    // The leading dot rule refuses "." and ".." as well as hidden names; "a.b" passes. A slash is
    // not in the set below.
    if (s.empty() || s.size() > 100 || s.front() == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Parses one non-blank, non-comment line; returns an error text or "".
std::string parseLine(std::string_view line, ScriptCommand& c) {
    std::string_view rest = line;
    if (word(rest) != "at") return "expected 'at SECONDS ...'";
    double t = 0;
    if (!number(word(rest), t) || t < 0) return "bad time";
    c.at = t;
    std::string_view verb = word(rest);
    if (verb == "touch") {
        std::string_view phase = word(rest);
        if (phase == "up") {
            if (!rest.empty()) return "'touch up' takes no position";
            c.kind = ScriptCommand::TouchUp;
            return "";
        }
        if (phase != "down" && phase != "move") return "expected 'touch down', 'touch move' or 'touch up'";
        double x = 0, y = 0;
        // `||` evaluates left to right, so the first word taken is X and the second Y; a third
        // word leaves `rest` non-empty and fails the line.
        if (!number(word(rest), x) || !number(word(rest), y) || !rest.empty()) return "expected X Y";
        c.kind = phase == "down" ? ScriptCommand::TouchDown : ScriptCommand::TouchMove;
        c.pos = {static_cast<float>(x), static_cast<float>(y)};
        return "";
    }
    if (verb == "key") {
        std::string_view a = word(rest), b = word(rest);
        if (!rest.empty()) return "too many words after 'key'";
        std::string_view name = a;
        c.kind = ScriptCommand::KeyPress;
        // Case matters here: "key down Left" holds the Left key, while "key Down" presses the Down
        // arrow. "key down" alone leaves the name empty and ends as an unknown key.
        if (a == "down" || a == "up") {
            c.kind = a == "down" ? ScriptCommand::KeyDown : ScriptCommand::KeyUp;
            name = b;
        } else if (!b.empty()) {
            return "expected 'key NAME', 'key down NAME' or 'key up NAME'";
        }
        if (!keyFromName(name, c.key)) return "unknown key '" + std::string(name) + "'";
        return "";
    }
    if (verb == "tap") {
        // Object names may hold blanks: the rest of the line is the name.
        if (rest.empty()) return "expected an object name";
        c.kind = ScriptCommand::Tap;
        // Copied, since `rest` only points into the script text. Blanks inside the name stay;
        // those at its ends were trimmed off.
        c.name = std::string(rest);
        return "";
    }
    if (verb == "type") {
        // The rest of the line, as a keyboard would type it.
        if (rest.empty()) return "expected the text to type";
        c.kind = ScriptCommand::Type;
        c.name = std::string(rest);
        return "";
    }
    if (verb == "screenshot") {
        std::string_view name = word(rest);
        if (!rest.empty() || !safeFileName(name)) return "expected a plain screenshot name (letters, digits, _ - .)";
        c.kind = ScriptCommand::Screenshot;
        c.name = std::string(name);
        return "";
    }
    if (verb == "quit") {
        if (!rest.empty()) return "'quit' takes nothing";
        c.kind = ScriptCommand::Quit;
        return "";
    }
    return verb.empty() ? "missing command" : "unknown command '" + std::string(verb) + "'";
}

}  // namespace

// Matches the exact spelling, case included, and leaves `out` untouched when nothing matches.
bool keyFromName(std::string_view name, Key& out) {
    static const struct {
        const char* name;
        Key key;
    } keys[] = {
        {"Escape", Key::Escape}, {"Left", Key::Left},       {"Right", Key::Right},     {"Up", Key::Up},
        {"Down", Key::Down},     {"Space", Key::Space},     {"Keypad1", Key::Keypad1}, {"Keypad2", Key::Keypad2},
        {"Keypad3", Key::Keypad3}, {"Keypad4", Key::Keypad4}, {"Keypad5", Key::Keypad5}, {"Keypad6", Key::Keypad6},
        {"Keypad7", Key::Keypad7}, {"Keypad8", Key::Keypad8}, {"Keypad9", Key::Keypad9},
        {"Backspace", Key::Backspace}, {"Return", Key::Return},
    };
    for (auto& k : keys)
        if (name == k.name) {
            out = k.key;
            return true;
        }
    return false;
}

Script parseScript(std::string_view text) {
    Script s;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        // Steps over the newline. For "a\nb" the position goes 0, 2, 4, and 4 is past the size of
        // 3, which ends the loop; a last line without a newline is still parsed.
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so error messages give the line
        // number an editor shows.
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand c;
        c.line = lineNo;
        std::string err = parseLine(line, c);
        if (err.empty())
            s.commands.push_back(std::move(c));
        else
            s.errors.push_back({lineNo, std::move(err)});
    }
    // The runner stops at the first command not yet due, so it relies on ascending times.
    // Stability keeps a down before its up when both have the same time.
    std::stable_sort(s.commands.begin(), s.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return s;
}

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

ScriptRunner::Load ScriptRunner::read(const std::string& path, Script& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("cannot read script " + path);
        return Load::Unreadable;
    }
    // One byte past the bound tells a file of exactly kMaxBytes from a larger one.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets only the eof and fail bits, which is the normal case;
    // `bad` means a real read error.
    if (in.bad()) {
        log::error("cannot read script " + path);
        return Load::Unreadable;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    // Returns before `out` is assigned and logs nothing itself, unlike the unreadable cases.
    if (text.size() > kMaxBytes) return Load::TooLarge;
    out = parseScript(text);
    for (auto& e : out.errors) log::error("script " + path + " line " + std::to_string(e.line) + ": " + e.message);
    return Load::Ok;
}

// Catches up after a long frame by running every overdue command in one call. The small tolerance
// absorbs rounding: 0.1 added eight times gives 0.7999999999999999, which still triggers a command
// at 0.8.
void ScriptRunner::update(double now) {
    while (next_ < script_.commands.size() && script_.commands[next_].at <= now + 1e-9) run(script_.commands[next_++]);
}

double ScriptRunner::nextAt() const {
    return finished() ? std::numeric_limits<double>::infinity() : script_.commands[next_].at;
}

void ScriptRunner::run(const ScriptCommand& c) {
    auto& e = Engine::get();
    // With a screen 960 high, a script y of 100 becomes 860.
    auto& in = e.input;
    // Scripts are written y down, like a screenshot; the engine counts y up.
    auto toScreen = [&](Vec2 p) { return Vec2{p.x, static_cast<float>(e.app.screenHeight) - p.y}; };
    switch (c.kind) {
        case ScriptCommand::TouchDown:
            lastTouch_ = toScreen(c.pos);
            in.pointerDown(0, lastTouch_);
            break;
        case ScriptCommand::TouchMove:
            lastTouch_ = toScreen(c.pos);
            in.pointerMove(0, lastTouch_);
            break;
        case ScriptCommand::TouchUp:
            in.pointerUp(0, lastTouch_);
            break;
        case ScriptCommand::KeyPress:
            in.keyEvent(c.key, true);
            in.keyEvent(c.key, false);
            break;
        case ScriptCommand::KeyDown:
            in.keyEvent(c.key, true);
            break;
        case ScriptCommand::KeyUp:
            in.keyEvent(c.key, false);
            break;
        case ScriptCommand::Type:
            in.textEvent(c.name);
            break;
        case ScriptCommand::Tap: {
            // Looked up at run time, so the object may be created long after the script was
            // parsed. A miss is logged and the script goes on.
            GameObject* o = e.scene().findActive(c.name);
            if (!o) {
                log::error("script line " + std::to_string(c.line) + ": no active object " + c.name + " to tap");
                break;
            }
            // Used without `toScreen`, as `lastTouch_` already holds y-up pixels; flipping it
            // again would mirror the tap.
            lastTouch_ = view::screenPositionOf(*o);
            in.pointerDown(0, lastTouch_);
            in.pointerUp(0, lastTouch_);
            break;
        }
        case ScriptCommand::Screenshot:
            if (onScreenshot) onScreenshot(c.name);
            break;
        case ScriptCommand::Quit:
            // Does not leave the loop in `update`: later commands already due in the same call
            // still run.
            e.app.quit();
            break;
    }
}

}  // namespace platform::sdl
