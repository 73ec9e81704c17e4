#pragma once
// The winner screen, shown after the last level: the score, the bonus for
// the black balls left, the celebration of new level records, then the way
// back to the menu with the result marked for the local top list, or first
// to the world rating with "Send Result in Top" when there is one.
#include "platform/Ops.h"
#include "table/screens/EndScreenParts.h"

struct WinnerScreen : EndScreenParts {
    platform::GameObject* plusTextEffect = nullptr;  // Animator with the state "TopAnim"
    // "Send Result in Top", shown once the bonus is booked when the world
    // rating takes this game; the popup's place moves below it then.
    platform::GameObject* sendBut = nullptr;
    platform::GameObject* popupSpot = nullptr;
    static constexpr float kPopupBelowSendY = -265;  // in the panel, clear of the send button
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
    // To the world rating, then on as Continue; without one only the busy overlay shows.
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
