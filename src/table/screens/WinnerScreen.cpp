/*
 * Leads the player from the win to the menu through a chain of delayed steps: setWin locks the
 * buttons, setPlusOne announces new records, setPlus books the black-ball bonus and setContBut
 * opens the way back. bonusPending makes sure the bonus is booked once, whether the chain or an
 * early yesSaveRecord gets there first. Leaving goes through yesSaveRecord, setEnds and
 * finishEnds, and sendRecord joins that same path after the world rating has been tried.
 */
#include "table/screens/WinnerScreen.h"

#include "table/screens/EndScreen.h"
#include "platform/Widgets.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/ScoreText.h"
#include "game/Scoring.h"
#include "game/TextTables.h"
#include "table/screens/NamePrompt.h"
#include "table/screens/WorldSend.h"

using platform::show;
using platform::setInteractable;



void WinnerScreen::start() {
    fileCont = platform::files::path(GameRecord::get().names.fileCont);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    show(warningText, false);
    show(busyOverlay, false);
    show(sendBut, false);
    if (sendBut) {
        // The game-over screen's label of the same name and text.
        const auto& b = GameRecord::get();
        const auto& table = b.settings.isLang == 1 ? b.texts.myTextGameRus : b.texts.myTextGameEng;
        // Entry 10 needs a table of at least 11 lines; with a shorter one the button keeps the
        // label it has.
        if (table.size() > 10) platform::setText(sendBut, table[10]);
    }
    if (plusTextEffect)
        if (auto a = plusTextEffect->get<platform::Animator>()) {
            // Speed 0 holds the animation still until setPlus runs it for new records.
            a->play("TopAnim");
            a->speed = 0;
        }
}

void WinnerScreen::setWin() {
    auto& b = GameRecord::get();
    setInteractable(continueBut, false);
    // The way on opens once the black-ball bonus is booked (setContBut), so
    // the stored result always holds it.
    setInteractable(backBut, false);
    bonusPending = true;
    endScreen::showScore(infoText, b.game.myScore);
    b.game.onWin = true;
    b.settings.contWin += 1;
    // With sound off the next step runs within this call. With sound on it comes 10 s later, so
    // the back button opens after 10.5 s without new records and after 14 s with them.
    if (!b.settings.isSound) {
        setPlusOne();
        return;
    }
    if (effects) effects->send("sndWin");
    platform::invoke(*this, "setPlusOne", 10.0f);
}

void WinnerScreen::setPlusOne() {
    if (GameRecord::get().game.numNewRecord <= 0) {
        setPlus();
        return;
    }
    if (myPopup) myPopup->send("setText", std::string("win"));
    platform::invoke(*this, "setPlus", 2.0f);
}

// The order matters: the bonus goes into the score first, so that the recorder and the score line
// both get the final total.
void WinnerScreen::bookBonus() {
    auto& b = GameRecord::get();
    bonusPending = false;
    int bonus = scoring::winBonus(b.game.numBlackBall, b.levels.winBonus);
    scoring::addPoints(b.game.myScore, bonus);
    (*b.game.levelStat)[10] = bonus;
    replayRecorder::finishGame(b.game.myScore);
    endScreen::showScore(infoText, b.game.myScore);
}

void WinnerScreen::setPlus() {
    auto& b = GameRecord::get();
    if (!bonusPending) return;  // booked already, by a finish that came first
    bookBonus();
    float pause = 0.5f;
    if (b.game.numNewRecord > 0) {
        if (plusTextEffect)
            if (auto a = plusTextEffect->get<platform::Animator>()) {
                a->speed = 1;
                a->play("TopAnim");
            }
        if (effects) effects->send("sndMagic");
        pause = 2.0f;
    }
    // Not reached when the bonus was booked early, so the back button is not reopened while the
    // screen is already leaving.
    platform::invoke(*this, "setContBut", pause);
}

void WinnerScreen::setContBut() {
    setInteractable(backBut, true);
    endScreen::offlineNote(warningText);
    if (worldSend::offered() && sendBut) {
        show(sendBut, true);
        setInteractable(sendBut, true);
        if (popupSpot) popupSpot->setLocalPosition(platform::Vec2{popupSpot->localPosition().x, kPopupBelowSendY});
    }
    platform::invoke(*this, "warningPause", 5.0f);
}

void WinnerScreen::warningPause() { endScreen::warningPause(warningText); }

void WinnerScreen::yesSaveRecord() {
    // A finish before the bonus step books the bonus first.
    if (bonusPending && !isSave) bookBonus();
    endScreen::markRecord(busyOverlay);
    setEnds();
}

void WinnerScreen::setEnds() {
    if (endScreen::startEnds(isSave, fileCont)) platform::invoke(*this, "finishEnds", 0.5f);
}

void WinnerScreen::finishEnds() { endScreen::backToMenu(gameLogic, isSave); }

// May run twice for one send: the name prompt calls it again when answered, and all checks are
// repeated. worldSent is therefore set only after the prompt, and from then on further presses do
// nothing.
void WinnerScreen::sendRecord() {
    if (!worldSend::offered()) {
        show(busyOverlay, true);
        return;
    }
    if (worldSent || isSave) return;
    if (namePrompt && worldSend::nameWanted()) {
        namePrompt->ask([this] { sendRecord(); });
        return;
    }
    worldSent = true;
    platform::startSequence(*gameObject, worldSend::send(busyOverlay, [this] { yesSaveRecord(); }));
}

// The overlay stays for 2.3 s: 0.3 until loginGP disables the button, then 2 more until setButAct
// undoes both.
void WinnerScreen::loginGPpause() {
    show(busyOverlay, true);
    platform::invoke(*this, "loginGP", 0.3f);
}

void WinnerScreen::loginGP() {
    setInteractable(gPlay, false);
    platform::invoke(*this, "setButAct", 2.0f);
}

void WinnerScreen::setButAct() {
    show(busyOverlay, false);
    setInteractable(gPlay, true);
}
