#pragma once
// The line under the main menu that tells the player this copy of the game
// saves nothing: another copy holds the data folder, or no folder is safe to
// write. Shown in the player's language on the first visit of the menu in the
// process, and never when saving is on.
#include <string>

namespace platform {
class GameObject;
}

struct FilesNotice {
    platform::GameObject* gameObject = nullptr;

    void start();

    // The text for a saving state and language (0 English, 1 Russian); empty
    // while the game saves.
    static std::string text(int saving, int lang);
    // For tests: the next visit shows it again.
    static void resetShown();
};
