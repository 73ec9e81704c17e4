#include "menu/GameWin.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Widgets.h"
#include "state/Balance.h"
#include "state/ScoreText.h"

using platform::GameObject;

namespace {

const std::string& txt(size_t i) {
    static const std::string none;
    auto& t = Balance::get().myText;
    return i < t.size() ? t[i] : none;
}

void interactable(GameObject* o, bool on) {
    if (!o) return;
    if (auto b = o->get<platform::Button>()) b->interactable = on;
}

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

std::string GameWin::setToString(int v) { return scoreText(v); }

void GameWin::start() {
    fileCont = platform::files::path(Balance::get().fileCont);
    interactable(continueBut, false);
    interactable(backBut, true);
    interactable(gPlay, false);
    show(warningText, false);
    show(loadingwin, false);
    if (plusTextEffect)
        if (auto a = plusTextEffect->get<platform::Animator>()) {
            a->play("TopAnim", 0, 0);
            a->speed = 0;
        }
}

void GameWin::setWin() {
    auto& b = Balance::get();
    interactable(continueBut, false);
    interactable(backBut, true);
    if (infoText)
        if (auto t = infoText->get<platform::Text>()) t->text = txt(2) + setToString(b.myScore);
    b.onWin = true;
    b.contWin += 1;
    if (!b.isSound) {
        setPlusOne();
        return;
    }
    if (soundMn) soundMn->send("sndWin");
    platform::invoke(*this, "setPlusOne", 10.0f);
}

void GameWin::setPlusOne() {
    if (Balance::get().numNewRecord <= 0) {
        setPlus();
        return;
    }
    if (myPopup) myPopup->send("setText", std::string("win"));
    platform::invoke(*this, "setPlus", 2.0f);
}

void GameWin::setPlus() {
    auto& b = Balance::get();
    int bonus = b.numBlackBall * b.winBonus;
    b.myScore += bonus;
    (*b.levelStat)[10] = bonus;
    if (infoText)
        if (auto t = infoText->get<platform::Text>()) t->text = txt(2) + setToString(b.myScore);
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
    platform::invoke(*this, "setContBut", pause);
}

void GameWin::setContBut() {
    interactable(backBut, true);
    platform::invoke(*this, "warningPause", 5.0f);
}

void GameWin::warningPause() {
    if (!warningText) return;
    if (auto t = warningText->get<platform::Text>()) t->text = txt(38);
    warningText->setActive(Balance::get().blockTopSend);
}

void GameWin::yesSaveRecord() {
    auto& b = Balance::get();
    show(loadingwin, true);
    b.onSaveTop = "onsave";
    (*b.levelStat)[static_cast<size_t>(std::clamp(b.numLevel, 0, 9))] = b.myScoreStat;
    b.onContinue = false;
    if (b.score20 < b.myScore) b.onSave = true;
    setEnds();
}

void GameWin::setEnds() {
    if (isSave) return;
    isSave = true;
    if (fileCont.empty()) fileCont = platform::files::path(Balance::get().fileCont);
    // Only an existing saved game is cleared; a missing one stays missing.
    if (platform::files::exists(fileCont)) platform::files::writeText(fileCont, "0\n");
    platform::invoke(*this, "p_setEnds", 0.5f);
}

void GameWin::p_setEnds() {
    if (gameLogic) {
        gameLogic->send("setGamePausa", false);
        gameLogic->send("setMenu");
    }
    isSave = false;
}

void GameWin::sendRecord() { show(loadingwin, true); }

void GameWin::loginGPpause() {
    show(loadingwin, true);
    platform::invoke(*this, "loginGP", 0.3f);
}

void GameWin::loginGP() {
    interactable(gPlay, false);
    platform::invoke(*this, "setButAct", 2.0f);
}

void GameWin::setButAct() {
    show(loadingwin, false);
    interactable(gPlay, true);
}
