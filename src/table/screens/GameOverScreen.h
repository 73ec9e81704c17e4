#pragma once
// The game-over screen, shown when the last black ball is lost with a score
// above 0: the score, then the way back to the menu with the result marked
// for the local top list; "Send Result in Top" sends it to the world rating
// first, when there is one (WorldSend).
#include <string>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}
struct NamePrompt;

struct GameOverScreen {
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

    void start();
    void showGameOver();
    void setContBut();
    void warningPause();
    void yesSaveRecord();
    void setEnds();
    void finishEnds();
    void sendRecord();
    void sendRecordPause();
    void loginGPpause();
    void loginGP();
    void setButAct();

    static constexpr auto operations = platform::ops(
        "setContBut", &GameOverScreen::setContBut,
        "warningPause", &GameOverScreen::warningPause,
        "finishEnds", &GameOverScreen::finishEnds,
        "sendRecordPause", &GameOverScreen::sendRecordPause,
        "loginGP", &GameOverScreen::loginGP,
        "setButAct", &GameOverScreen::setButAct);
};
