#pragma once
// The game-over screen, shown when the last black ball is lost with a score
// above 0: the score, then the way back to the menu with the result marked
// for the local top list.
#include <string>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct GameOver {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* gameLogic = nullptr;
    platform::GameObject* infoText = nullptr;
    platform::GameObject* myPopup = nullptr;
    platform::GameObject* continueBut = nullptr;
    platform::GameObject* backBut = nullptr;
    platform::GameObject* gPlay = nullptr;  // online rating: no service behind it
    platform::GameObject* loadingwin = nullptr;
    platform::GameObject* soundMn = nullptr;
    platform::GameObject* warningText = nullptr;
    std::string fileCont;
    bool isSave = false;

    void start();
    void seGameOver();
    void setContBut();
    void warningPause();
    void yesSaveRecord();
    void setEnds();
    void p_setEnds();
    void sendRecord();
    void sendRecordPause();
    void loginGPpause();
    void loginGP();
    void setButAct();
    static std::string setToString(int v);

    static constexpr auto operations = platform::ops(
        "seGameOver", &GameOver::seGameOver, "setContBut", &GameOver::setContBut, "warningPause",
        &GameOver::warningPause, "yesSaveRecord", &GameOver::yesSaveRecord, "setEnds", &GameOver::setEnds,
        "p_setEnds", &GameOver::p_setEnds, "sendRecord", &GameOver::sendRecord, "sendRecordPause",
        &GameOver::sendRecordPause, "loginGPpause", &GameOver::loginGPpause, "loginGP", &GameOver::loginGP,
        "setButAct", &GameOver::setButAct);
};
