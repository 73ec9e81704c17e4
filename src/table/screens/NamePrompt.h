#pragma once
// Asks the player once for the name the world rating shows, before the
// first game is sent: "Player" stands in the field, the first key typed
// replaces it, Backspace takes the last character back, Return, OK or the
// back key keeps it. A name the rating would refuse (empty, only spaces) keeps "Player".
// While it is open the phone's keyboard is asked for (and the field's place
// given, for a web page's text box over it) and the screen below takes no
// taps; such a box hands its whole text after each edit.
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class GameObject;
}

struct NamePrompt {
    platform::GameObject* gameObject = nullptr;  // full screen; inactive until asked
    platform::GameObject* title = nullptr;
    platform::GameObject* field = nullptr;  // the name as typed, with a caret
    platform::GameObject* okBut = nullptr;

    std::string name;
    bool untouched = true;  // "Player" stands there as it was offered

    // Opens the prompt; `then` runs once the name is kept.
    void ask(std::function<void()> then);
    bool open() const;
    void update();
    void ok();

    // The name after this frame's typing: control characters are dropped,
    // at most 16 characters are kept; each Backspace takes one back.
    static std::string edited(std::string name, std::string_view typed, int backspaces);

private:
    void showField();
    void placeField();
    std::function<void()> then_;
};
