#pragma once
// Touches and keys of the current frame. The front end (or a test, or the
// script runner) queues raw pointer and key events; beginFrame() turns them
// into per-frame phases: a finger is Began in its first frame, Moved in a
// frame in which it moved, Stationary otherwise, Ended in its last frame.
// Positions are screen pixels with the origin at the bottom left, y up.
#include <bitset>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

enum class Key : int {
    Backspace = 8,
    Return = 13,
    Escape = 27,  // also the phone's back key
    Space = 32,
    Keypad1 = 257, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    Up = 273, Down, Right, Left,
    F12 = 293,
};

class Input {
public:
    void pointerDown(int finger, Vec2 pos);
    void pointerMove(int finger, Vec2 pos);
    void pointerUp(int finger, Vec2 pos);
    void keyEvent(Key k, bool down);
    // Text typed (UTF-8), as the system's keyboard or input method gives it.
    void textEvent(const std::string& utf8);
    // The whole text of a text box outside the game (the page's field) after
    // an edit there: it stands for what was typed before.
    void textReplaced(const std::string& utf8);

    void beginFrame();
    void clear();

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool keyDown(Key k) const { return pressed_.test(index(k)); }  // went down this frame
    bool key(Key k) const { return held_.test(index(k)); }         // held this frame
    // Text typed since the last frame.
    const std::string& typed() const { return typed_; }
    // The outside text box's whole text, when it changed since the last frame.
    const std::optional<std::string>& replacedText() const { return replaced_; }
    // No event this frame, none waiting, no finger down, no key held: the
    // game may stand still as far as input goes.
    bool quiet() const {
        return !hadEvents_ && queue_.empty() && touches_.empty() && held_.none() && typing_.empty() && !replacing_;
    }

private:
    struct Event {
        enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        int finger = 0;
        Vec2 pos;
        Key key = Key::Space;
    };
    static size_t index(Key k) { return static_cast<size_t>(k) & 511; }

    std::deque<Event> queue_, later_;
    std::vector<int> changedFingers_;
    std::vector<Touch> touches_;
    std::bitset<512> pressed_, held_;
    std::string typing_, typed_;
    std::optional<std::string> replacing_, replaced_;
    bool hadEvents_ = false;
};

}  // namespace platform
