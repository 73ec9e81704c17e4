#pragma once
// Asks the player once for the name the world rating shows, before the
// first game is sent: "Player" stands in the field, the first key typed
// replaces it, Backspace takes the last character back, Return, OK or the
// back key keeps it. The rating's own name rule (rating::nameFault) decides,
// and a line under the field says why it refuses: a character no name may
// hold there (one the fonts lack, an invisible one, a loose or a second
// accent, a 17th) is never typed; Return or OK on a name of spaces keeps the
// prompt open. An empty name, or the back key on a refused one, keeps "Player".
// While it is open the phone's keyboard is asked for (and the field's place
// given, for a web page's text box over it) and the screen below takes no
// taps; such a box hands its whole text after each edit.
#include <functional>
#include <string>
#include <string_view>

#include "game/RatingWire.h"

namespace platform {
class GameObject;
}

struct NamePrompt {
    platform::GameObject* gameObject = nullptr;  // full screen; inactive until asked
    platform::GameObject* title = nullptr;
    platform::GameObject* field = nullptr;  // the name as typed, with a caret
    platform::GameObject* okBut = nullptr;
    platform::GameObject* why = nullptr;  // why the last character or the name was refused

    std::string name;
    bool untouched = true;  // "Player" stands there as it was offered

    // Opens the prompt; `then` runs once the name is kept.
    void ask(std::function<void()> then);
    bool open() const;
    void update();
    void ok();
    // Keeps the name, or the offered one when the rating refuses it, and closes.
    void close();

    // The name after this frame's typing, in NFC: a character the name rule
    // refuses there is dropped (so at most 16 are kept); each Backspace takes
    // one back. `refused` says why the last dropped character was (None: none was).
    static std::string edited(std::string name, std::string_view typed, int backspaces,
                              rating::NameFault* refused = nullptr);

private:
    void showField();
    void showWhy(rating::NameFault fault);
    void placeField();
    std::function<void()> then_;
};
