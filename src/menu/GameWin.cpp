/*
 * Plays the end of a won game as timed steps: setWin counts the win and shows the score,
 * setPlusOne announces new level records, setPlus adds the bonus, and setContBut starts the wait
 * for the warning. The score and the win counters are kept in Balance, where the main menu later
 * reads the counters. setPlus adds to the score on each run, so it must run once per win.
 */
#include "menu/GameWin.h"

#include "menu/EndScreen.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "state/Balance.h"
#include "state/ScoreText.h"

using endScreen::interactable;
using endScreen::show;

std::string GameWin::setToString(int v) { return scoreText(v); }

void GameWin::start() {
    fileCont = platform::files::path(Balance::get().fileCont);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    show(warningText, false);
    show(loadingwin, false);
    if (plusTextEffect)
        if (auto a = plusTextEffect->get<platform::Animator>()) {
            a->play("TopAnim", 0, 0);
            // Speed 0 holds the effect at its start until setPlus sets it going.
            a->speed = 0;
        }
}

void GameWin::setWin() {
    auto& b = Balance::get();
    interactable(continueBut, false);
    interactable(backBut, true);
    endScreen::showScore(infoText, b.myScore);
    // MainMenu::setBack reads onWin and contWin to decide whether to ask for a rating.
    b.onWin = true;
    b.contWin += 1;
    // With sound off there is no win sound to wait for, so the ten seconds are skipped.
    if (!b.isSound) {
        setPlusOne();
        return;
    }
    if (soundMn) soundMn->send("sndWin");
    platform::invoke(*this, "setPlusOne", 10.0f);
}

void GameWin::setPlusOne() {
    // Without a new record there is no popup to read, and the bonus follows at once.
    if (Balance::get().numNewRecord <= 0) {
        setPlus();
        return;
    }
    if (myPopup) myPopup->send("setText", std::string("win"));
    platform::invoke(*this, "setPlus", 2.0f);
}

void GameWin::setPlus() {
    auto& b = Balance::get();
    // With 3 black balls left and a winBonus of 100, a score of 2000 becomes 2300, and slot 10 of
    // levelStat keeps the 300 alone.
    int bonus = b.numBlackBall * b.winBonus;
    b.myScore += bonus;
    (*b.levelStat)[10] = bonus;
    endScreen::showScore(infoText, b.myScore);
    float pause = 0.5f;
    if (b.numNewRecord > 0) {
        if (plusTextEffect)
            if (auto a = plusTextEffect->get<platform::Animator>()) {
                a->speed = 1;
                a->play("TopAnim", 0, 0);
            }
        if (soundMn) soundMn->send("sndMagic");
        pause = 2.0f;
    }
    // New records wait 2 seconds here, so the effect and its sound can play; otherwise half a
    // second is enough.
    platform::invoke(*this, "setContBut", pause);
}

void GameWin::setContBut() {
    interactable(backBut, true);
    platform::invoke(*this, "warningPause", 5.0f);
}

void GameWin::warningPause() { endScreen::warningPause(warningText); }

void GameWin::yesSaveRecord() {
    endScreen::markRecord(loadingwin);
    setEnds();
}

void GameWin::setEnds() {
    if (endScreen::startEnds(isSave, fileCont)) platform::invoke(*this, "p_setEnds", 0.5f);
}

void GameWin::p_setEnds() { endScreen::backToMenu(gameLogic, isSave); }

void GameWin::sendRecord() { show(loadingwin, true); }

void GameWin::loginGPpause() {
    show(loadingwin, true);
    platform::invoke(*this, "loginGP", 0.3f);
}

void GameWin::loginGP() {
    interactable(gPlay, false);
    // The overlay put up by loginGPpause stays until setButAct hides it and enables the button
    // again.
    platform::invoke(*this, "setButAct", 2.0f);
}

void GameWin::setButAct() {
    show(loadingwin, false);
    interactable(gPlay, true);
}
