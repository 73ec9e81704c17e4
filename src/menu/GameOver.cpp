/*
 * Runs the screen after a lost game as a chain of timed steps, each naming the next. seGameOver
 * shows the score and leads through setContBut to the warning. Saving goes from yesSaveRecord
 * through setEnds to p_setEnds, which leaves for the menu; sendRecord joins that same path after a
 * short wait.
 */
#include "menu/GameOver.h"

#include "menu/EndScreen.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "state/Balance.h"
#include "state/ScoreText.h"

using endScreen::interactable;
using endScreen::show;

std::string GameOver::setToString(int v) { return scoreText(v); }

void GameOver::start() {
    fileCont = platform::files::path(Balance::get().fileCont);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    show(warningText, false);
    show(loadingwin, false);
}

void GameOver::seGameOver() {
    endScreen::showScore(infoText, Balance::get().myScore);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    // The warning is due 5.5 seconds after the score: 0.5 here and 5 more in setContBut.
    platform::invoke(*this, "setContBut", 0.5f);
}

void GameOver::setContBut() { platform::invoke(*this, "warningPause", 5.0f); }

void GameOver::warningPause() { endScreen::warningPause(warningText); }

void GameOver::yesSaveRecord() {
    endScreen::markRecord(loadingwin);
    setEnds();
}

void GameOver::setEnds() {
    // The step back to the menu is scheduled only when startEnds answers true.
    if (endScreen::startEnds(isSave, fileCont)) platform::invoke(*this, "p_setEnds", 0.5f);
}

void GameOver::p_setEnds() { endScreen::backToMenu(gameLogic, isSave); }

void GameOver::sendRecord() {
    show(loadingwin, true);
    platform::invoke(*this, "sendRecordPause", 0.5f);
}

void GameOver::sendRecordPause() { yesSaveRecord(); }

void GameOver::loginGPpause() {
    show(loadingwin, true);
    platform::invoke(*this, "loginGP", 0.3f);
}

void GameOver::loginGP() {
    // No login is made: the popup is told "noSend", and the button stays off for 2 seconds until
    // setButAct enables it.
    interactable(gPlay, false);
    show(loadingwin, false);
    if (myPopup) myPopup->send("setText", std::string("noSend"));
    platform::invoke(*this, "setButAct", 2.0f);
}

void GameOver::setButAct() {
    show(loadingwin, false);
    interactable(gPlay, true);
}
