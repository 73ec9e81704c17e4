#pragma once
// Plays a --script file: timed touches, keys, taps on named objects,
// screenshots and quit, one command a line:
//   at SECONDS touch down X Y | touch move X Y | touch up
//   at SECONDS key NAME | key down NAME | key up NAME
//   at SECONDS tap NAME | type TEXT | screenshot NAME | quit
// Blank lines and lines starting with # are ignored. X and Y are window
// pixels with y down, as one reads them off a screenshot. Times count
// unscaled seconds since start, so a script runs on while the game is paused.
// parseScript is pure; the runner feeds due commands into the engine's input
// at the start of each frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace platform::sdl {

struct ScriptCommand {
    enum Kind { TouchDown, TouchMove, TouchUp, KeyPress, KeyDown, KeyUp, Tap, Type, Screenshot, Quit };
    double at = 0;
    Kind kind = Quit;
    Vec2 pos;          // touch down / move, window pixels, y down
    Key key = Key::Space;
    std::string name;  // tap target, typed text or screenshot name
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;  // by time; equal times keep file order
    std::vector<ScriptError> errors;
};

Script parseScript(std::string_view text);

// Key names a script may use: Escape, Left, Right, Up, Down, Keypad1..Keypad9, Space.
bool keyFromName(std::string_view name, Key& out);

class ScriptRunner {
public:
    explicit ScriptRunner(Script script);

    // A hand-written script is a few kilobytes; this bounds what is read, so
    // a wrong file (or /dev/zero) is refused instead of filling the memory.
    static constexpr size_t kMaxBytes = 1 << 20;
    enum class Load { Ok, Unreadable, TooLarge };
    // Reads at most kMaxBytes and parses them; every bad line is logged as an
    // error and skipped. A larger file is refused unparsed.
    static Load read(const std::string& path, Script& out);
    static bool load(const std::string& path, Script& out) { return read(path, out) == Load::Ok; }

    // Runs every command due at `now` (unscaled seconds).
    void update(double now);
    bool finished() const { return next_ >= script_.commands.size(); }
    // When the next command is due (unscaled seconds); +infinity when none is left.
    double nextAt() const;

    std::function<void(const std::string&)> onScreenshot;

private:
    void run(const ScriptCommand& c);

    Script script_;
    size_t next_ = 0;
    Vec2 lastTouch_;  // engine screen pixels, y up
};

}  // namespace platform::sdl
