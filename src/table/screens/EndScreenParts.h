#pragma once
// What the winner and the game-over screens hold alike: their objects, the
// saved game's file they clear on the way back, and whether this game went
// to the world rating. The steps they share are in EndScreen.h.
#include <string>

namespace platform {
class GameObject;
}
struct NamePrompt;

struct EndScreenParts {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* gameLogic = nullptr;
    platform::GameObject* infoText = nullptr;
    platform::GameObject* myPopup = nullptr;
    platform::GameObject* continueBut = nullptr;
    platform::GameObject* backBut = nullptr;
    platform::GameObject* gPlay = nullptr;  // online rating: no service behind it
    platform::GameObject* busyOverlay = nullptr;
    platform::GameObject* effects = nullptr;
    platform::GameObject* warningText = nullptr;
    NamePrompt* namePrompt = nullptr;  // the world rating's name, asked once
    std::string fileCont;
    bool isSave = false;
    bool worldSent = false;  // this game went to the world rating
};
