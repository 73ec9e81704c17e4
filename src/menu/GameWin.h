#pragma once
// The winner screen, shown after the last level: the score, the bonus for
// the black balls left, the celebration of new level records, then the way
// back to the menu with the result marked for the local top list.
#include <string>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct GameWin {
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
    platform::GameObject* plusTextEffect = nullptr;  // Animator with the state "TopAnim"
    std::string fileCont;
    bool isSave = false;

    void start();
    void setWin();
    void setPlusOne();
    void setPlus();
    void setContBut();
    void warningPause();
    void yesSaveRecord();
    void setEnds();
    void p_setEnds();
    // Nothing follows it on this screen: only the busy overlay shows.
    void sendRecord();
    void loginGPpause();
    void loginGP();
    void setButAct();
    static std::string setToString(int v);

    static constexpr auto operations = platform::ops(
        "setWin", &GameWin::setWin, "setPlusOne", &GameWin::setPlusOne, "setPlus", &GameWin::setPlus, "setContBut",
        &GameWin::setContBut, "warningPause", &GameWin::warningPause, "yesSaveRecord", &GameWin::yesSaveRecord,
        "setEnds", &GameWin::setEnds, "p_setEnds", &GameWin::p_setEnds, "sendRecord", &GameWin::sendRecord,
        "loginGPpause", &GameWin::loginGPpause, "loginGP", &GameWin::loginGP, "setButAct", &GameWin::setButAct);
};
