#pragma once
// The winner screen, shown after the last level: the score, the bonus for
// the black balls left, the celebration of new level records, then the way
// back to the menu with the result marked for the local top list.
#include <string>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct WinnerScreen {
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
    platform::GameObject* plusTextEffect = nullptr;  // Animator with the state "TopAnim"
    std::string fileCont;
    bool isSave = false;
    // setWin has run and the black-ball bonus is not yet in the score.
    bool bonusPending = false;

    void start();
    void setWin();
    void setPlusOne();
    void setPlus();
    void bookBonus();
    void setContBut();
    void warningPause();
    void yesSaveRecord();
    void setEnds();
    void finishEnds();
    // Nothing follows it on this screen: only the busy overlay shows.
    void sendRecord();
    void loginGPpause();
    void loginGP();
    void setButAct();

    static constexpr auto operations = platform::ops(
        "setWin", &WinnerScreen::setWin,
        "setPlusOne", &WinnerScreen::setPlusOne,
        "setPlus", &WinnerScreen::setPlus,
        "setContBut", &WinnerScreen::setContBut,
        "warningPause", &WinnerScreen::warningPause,
        "finishEnds", &WinnerScreen::finishEnds,
        "loginGP", &WinnerScreen::loginGP,
        "setButAct", &WinnerScreen::setButAct);
};
