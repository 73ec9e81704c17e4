#include "menu/GameOver.h"

#include <algorithm>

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

std::string GameOver::setToString(int v) { return scoreText(v); }

void GameOver::start() {
    fileCont = platform::files::path(Balance::get().fileCont);
    interactable(continueBut, false);
    interactable(backBut, true);
    interactable(gPlay, false);
    show(warningText, false);
    show(loadingwin, false);
}

void GameOver::seGameOver() {
    if (infoText)
        if (auto t = infoText->get<platform::Text>()) t->text = txt(2) + setToString(Balance::get().myScore);
    interactable(continueBut, false);
    interactable(backBut, true);
    interactable(gPlay, false);
    platform::invoke(*this, "setContBut", 0.5f);
}

void GameOver::setContBut() { platform::invoke(*this, "warningPause", 5.0f); }

void GameOver::warningPause() {
    if (!warningText) return;
    if (auto t = warningText->get<platform::Text>()) t->text = txt(38);
    warningText->setActive(Balance::get().blockTopSend);
}

void GameOver::yesSaveRecord() {
    auto& b = Balance::get();
    show(loadingwin, true);
    b.onSaveTop = "onsave";
    (*b.levelStat)[static_cast<size_t>(std::clamp(b.numLevel, 0, 9))] = b.myScoreStat;
    b.onContinue = false;
    if (b.score20 < b.myScore) b.onSave = true;
    setEnds();
}

void GameOver::setEnds() {
    if (isSave) return;
    isSave = true;
    if (fileCont.empty()) fileCont = platform::files::path(Balance::get().fileCont);
    // Only an existing saved game is cleared; a missing one stays missing.
    if (platform::files::exists(fileCont)) platform::files::writeText(fileCont, "0\n");
    platform::invoke(*this, "p_setEnds", 0.5f);
}

void GameOver::p_setEnds() {
    if (gameLogic) {
        gameLogic->send("setGamePausa", false);
        gameLogic->send("setMenu");
    }
    isSave = false;
}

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
    interactable(gPlay, false);
    show(loadingwin, false);
    if (myPopup) myPopup->send("setText", std::string("noSend"));
    platform::invoke(*this, "setButAct", 2.0f);
}

void GameOver::setButAct() {
    show(loadingwin, false);
    interactable(gPlay, true);
}
