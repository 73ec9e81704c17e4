// The --script language: what each line parses to, which lines are refused,
// and what the runner feeds into the engine and when.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "platform/sdl/ScriptRunner.h"
#include "support/Harness.h"

using namespace platform;
using platform::sdl::parseScript;
using platform::sdl::ScriptCommand;

namespace {

// Turns script text into timed commands and plays them into a test engine. The parse tests hand
// lines to parseScript and check the commands, or the errors with their line numbers. The runner
// tests give a parsed script to a ScriptRunner and, frame by frame, call its update before
// stepping the harness, so that what a command feeds in is seen in that same frame. They then read
// the engine's input, the log or the quit request.
TEST(ScriptParseTest, EachCommandForm) {
    struct Case {
        const char* line;
        ScriptCommand::Kind kind;
        double at;
        Vec2 pos;
        Key key;
        const char* name;
    };
    const Case cases[] = {
        {"at 1.5 touch down 100 200", ScriptCommand::TouchDown, 1.5, {100, 200}, Key::Space, ""},
        {"at 2 touch move 110.5 -3", ScriptCommand::TouchMove, 2, {110.5f, -3}, Key::Space, ""},
        {"at 2.25 touch up", ScriptCommand::TouchUp, 2.25, {}, Key::Space, ""},
        {"at 3 key Escape", ScriptCommand::KeyPress, 3, {}, Key::Escape, ""},
        {"at 3 key Keypad7", ScriptCommand::KeyPress, 3, {}, Key::Keypad7, ""},
        {"at 3 key down Left", ScriptCommand::KeyDown, 3, {}, Key::Left, ""},
        {"at 4 key up Left", ScriptCommand::KeyUp, 4, {}, Key::Left, ""},
        {"at 0 key Space", ScriptCommand::KeyPress, 0, {}, Key::Space, ""},
        {"at 5 tap buttonPlay", ScriptCommand::Tap, 5, {}, Key::Space, "buttonPlay"},
        {"at 5 tap Button Yes", ScriptCommand::Tap, 5, {}, Key::Space, "Button Yes"},
        {"at 6 screenshot menu-1", ScriptCommand::Screenshot, 6, {}, Key::Space, "menu-1"},
        {"at 6 type Ольга Л.", ScriptCommand::Type, 6, {}, Key::Space, "Ольга Л."},
        {"at 6 key Backspace", ScriptCommand::KeyPress, 6, {}, Key::Backspace, ""},
        {"  at 7 quit  ", ScriptCommand::Quit, 7, {}, Key::Space, ""},
    };
    for (auto& c : cases) {
        auto s = parseScript(c.line);
        // The message is built only when the check fails, so an empty error list is never indexed.
        ASSERT_TRUE(s.errors.empty()) << c.line << ": " << s.errors[0].message;
        ASSERT_EQ(s.commands.size(), 1u) << c.line;
        auto& cmd = s.commands[0];
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(cmd.at, c.at) << c.line;
        EXPECT_EQ(cmd.pos, c.pos) << c.line;
        // Rows without a key carry Key::Space as a filler, so the key is compared only for the
        // three key commands.
        if (c.kind == ScriptCommand::KeyPress || c.kind == ScriptCommand::KeyDown || c.kind == ScriptCommand::KeyUp) {
            EXPECT_EQ(cmd.key, c.key) << c.line;
        }
        // A tap name may hold a space, as in Button Yes, and the text to type may go beyond ASCII.
        EXPECT_EQ(cmd.name, c.name) << c.line;
    }
}

TEST(ScriptParseTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    const char* bad[] = {
        "touch down 1 2",            // no time
        "at soon quit",              // time not a number
        "at -1 quit",                // negative time
        "at 1",                      // no command
        "at 1 jump",                 // unknown command
        "at 1 touch down 5",         // one coordinate
        "at 1 touch down 5 6 7",     // three
        "at 1 touch press 5 6",      // unknown phase
        "at 1 touch up 5 6",         // up takes no position
        "at 1 key F1",               // unknown key
        "at 1 key down",             // held key without a name
        "at 1 key Left Right",       // two keys
        "at 1 tap",                  // no name
        "at 1 screenshot ../../etc", // leaves the folder
        "at 1 screenshot a b",       // two names
        "at 1 quit now",             // quit takes nothing
        "at 1x quit",                // trailing junk on the time
    };
    for (const char* line : bad) {
        auto s = parseScript(line);
        EXPECT_TRUE(s.commands.empty()) << line;
        // Has to stop the test on failure, because the next checks index the first error.
        ASSERT_EQ(s.errors.size(), 1u) << line;
        EXPECT_EQ(s.errors[0].line, 1);
        EXPECT_FALSE(s.errors[0].message.empty());
    }
}

TEST(ScriptParseTest, CommentsBlankLinesAndOrder) {
    // Comments and blank lines count towards line numbers, so the bad line is number 6. It does
    // not stop the parse: the line after it still yields a command. The quit line ends in a
    // carriage return, which must not count as an extra word.
    auto s = parseScript(
        "# a comment\n"
        "\n"
        "at 2 quit\r\n"
        "   # indented comment\n"
        "at 1 key Space\n"
        "at nonsense\n"
        "at 1 touch down 1 2\n");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 6);
    ASSERT_EQ(s.commands.size(), 3u);
    // By time; equal times keep the file's order.
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::KeyPress);
    EXPECT_EQ(s.commands[0].line, 5);
    EXPECT_EQ(s.commands[1].kind, ScriptCommand::TouchDown);
    EXPECT_EQ(s.commands[2].kind, ScriptCommand::Quit);
    EXPECT_EQ(s.commands[2].line, 3);

    EXPECT_TRUE(parseScript("").commands.empty());
    EXPECT_TRUE(parseScript("\n\n# only\n").errors.empty());
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    // Runs the script's due commands and a frame, as the front end's loop does.
    void frame(sdl::ScriptRunner& r) {
        // Uses the clock as it stood before this step, so a command runs in the first frame that
        // begins at or after its time.
        r.update(h.engine().unscaledTime());
        h.step();
    }
    support::Harness h;
};

TEST_F(ScriptRunnerTest, TouchesRunOnUnscaledTimeWithYFlipped) {
    // Touch down and move are due at the same moment, yet the checks below want them in successive
    // frames: first the down position, then the move. Run together, the move would hide where the
    // touch began.
    sdl::ScriptRunner r(parseScript("at 0.5 touch down 100 160\nat 0.5 touch move 120 200\nat 1 touch up\n"));
    h.engine().timeScale = 0;  // paused: the script must go on regardless
    // 29 frames end short of the 0.5 s mark, so no touch may exist yet.
    for (int i = 0; i < 29; ++i) frame(r);
    EXPECT_EQ(h.engine().input.touchCount(), 0);
    while (h.engine().input.touchCount() == 0 && h.engine().unscaledTime() < 2) frame(r);
    ASSERT_EQ(h.engine().input.touchCount(), 1);
    // The window is 960 pixels high: y 160 from the top is 800 from the bottom.
    EXPECT_EQ(h.engine().input.touch(0).position, (Vec2{100, 800}));
    frame(r);
    // The move to y 200 becomes 960 - 200 = 760. Touch up carries no position, so the ended touch
    // keeps this one.
    EXPECT_EQ(h.engine().input.touch(0).position, (Vec2{120, 760}));
    while (!r.finished()) frame(r);  // the frame that ran "touch up" ends the touch
    ASSERT_EQ(h.engine().input.touchCount(), 1);
    EXPECT_EQ(h.engine().input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(h.engine().input.touch(0).position, (Vec2{120, 760}));
}

// Both key commands at time 0 act in the first frame, unlike two touch commands. The pressed
// Escape is let go by the runner itself in the next frame, while Right stays down until its own
// key up line.
TEST_F(ScriptRunnerTest, KeyPressLastsOneFrameAndHeldKeysStay) {
    sdl::ScriptRunner r(parseScript("at 0 key Escape\nat 0 key down Right\nat 0.5 key up Right\n"));
    frame(r);
    auto& in = h.engine().input;
    EXPECT_TRUE(in.keyDown(Key::Escape));
    EXPECT_TRUE(in.key(Key::Right));
    frame(r);
    EXPECT_FALSE(in.key(Key::Escape));
    EXPECT_TRUE(in.key(Key::Right));
    while (h.engine().unscaledTime() < 0.6) frame(r);
    EXPECT_FALSE(in.key(Key::Right));
}

TEST_F(ScriptRunnerTest, TapHitsTheActiveObjectOfThatName) {
    auto& canvas = h.scene().create("canvas");
    canvas.add<Canvas>();
    // An inactive object of the same name, created first and placed elsewhere; a search that took
    // the first match would tap the wrong spot.
    auto& hidden = h.scene().create("ok", &canvas);
    hidden.setLocalPosition(Vec2{-200, 0});
    hidden.setActive(false);
    auto& shown = h.scene().create("ok", &canvas);
    shown.setLocalPosition(Vec2{100, 200});
    // The button needs a size for the tap to land in.
    shown.add<Rect>() = {120, 60};
    int clicks = 0;
    shown.add<Button>().onClick = [&] { ++clicks; };

    sdl::ScriptRunner r(parseScript("at 0 tap ok\nat 0 tap nobody\n"));
    frame(r);
    ASSERT_EQ(h.engine().input.touchCount(), 1);
    EXPECT_EQ(h.engine().input.touch(0).position, view::screenPositionOf(shown));
    // The tap's touch is still down after the first frame; the second frame completes it, and the
    // click is counted by then.
    frame(r);
    EXPECT_EQ(clicks, 1);
    // A tap on a name with no active object only leaves a message in the log, and the tap before
    // it still works.
    EXPECT_TRUE(log::contains("no active object nobody"));
}

// The runner takes no picture itself but passes the name to onScreenshot, and it asks for the end
// by setting quitRequested. The loop's limit of 1 s keeps a quit that never comes from hanging the
// test.
TEST_F(ScriptRunnerTest, ScreenshotAndQuit) {
    std::vector<std::string> shots;
    sdl::ScriptRunner r(parseScript("at 0.1 screenshot first\nat 0.2 quit\n"));
    r.onScreenshot = [&](const std::string& n) { shots.push_back(n); };
    while (!h.engine().app.quitRequested && h.engine().unscaledTime() < 1) frame(r);
    EXPECT_EQ(shots, std::vector<std::string>{"first"});
    EXPECT_TRUE(h.engine().app.quitRequested);
    EXPECT_NEAR(h.engine().unscaledTime(), 0.2, 0.02);
}

}  // namespace
