#pragma once
// The game-over screen, shown when the last black ball is lost with a score
// above 0: the score, then the way back to the menu with the result marked
// for the local top list; "Send Result in Top" sends it to the world rating
// first, when there is one (WorldSend).
#include "platform/Ops.h"
#include "table/screens/EndScreenParts.h"

struct GameOverScreen : EndScreenParts {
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
