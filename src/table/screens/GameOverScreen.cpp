/*
 * Runs the game-over screen as chains of delayed calls, each link being an operation that
 * platform::invoke starts by name. showGameOver fills the screen and leads through setContBut to
 * the warning. The way back starts at sendRecord, passes the name prompt and the world send or
 * just a short pause, and ends through yesSaveRecord, setEnds and finishEnds.
 */
#include "table/screens/GameOverScreen.h"

#include "table/screens/EndScreen.h"
#include "platform/Widgets.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "game/GameRecord.h"
#include "game/ScoreText.h"
#include "game/TopListFile.h"
#include "table/screens/NamePrompt.h"
#include "table/screens/WorldSend.h"

using platform::show;
using platform::setInteractable;



void GameOverScreen::start() {
    fileCont = platform::files::path(GameRecord::get().names.fileCont);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    show(warningText, false);
    show(busyOverlay, false);
}

void GameOverScreen::showGameOver() {
    endScreen::showScore(infoText, GameRecord::get().game.myScore);
    endScreen::onlyBackOpen(continueBut, backBut, gPlay);
    // "Send Result in Top" only for a result a list will keep (the local one,
    // or the world's when it is there); without it its shadow stays, the look
    // of a button that is not there to press.
    show(backBut, topListFile::wouldKeep(GameRecord::get()) || worldSend::offered());
    // An offline game gets its note now; otherwise the warning is decided 5.5 s from here, 0.5 s
    // to setContBut and 5 s more.
    endScreen::offlineNote(warningText);
    platform::invoke(*this, "setContBut", 0.5f);
}

void GameOverScreen::setContBut() { platform::invoke(*this, "warningPause", 5.0f); }

void GameOverScreen::warningPause() { endScreen::warningPause(warningText); }

void GameOverScreen::yesSaveRecord() {
    endScreen::markRecord(busyOverlay);
    setEnds();
}

void GameOverScreen::setEnds() {
    // Only the call that startEnds answers with true schedules finishEnds, so two quick presses
    // make one trip to the menu.
    if (endScreen::startEnds(isSave, fileCont)) platform::invoke(*this, "finishEnds", 0.5f);
}

void GameOverScreen::finishEnds() { endScreen::backToMenu(gameLogic, isSave); }

void GameOverScreen::sendRecord() {
    if (worldSend::offered()) {
        if (worldSent) return;  // on its way already
        if (namePrompt && worldSend::nameWanted()) {
            // The prompt calls sendRecord again once the name is kept. worldSent is still false
            // then, so that second pass goes on to send, provided nameWanted no longer holds;
            // otherwise the prompt would open again.
            namePrompt->ask([this] { sendRecord(); });
            return;
        }
        // Set before the sequence starts, so a press while it runs returns above.
        worldSent = true;
        platform::startSequence(*gameObject, worldSend::send(busyOverlay, [this] { yesSaveRecord(); }));
        return;
    }
    show(busyOverlay, true);
    platform::invoke(*this, "sendRecordPause", 0.5f);
}

void GameOverScreen::sendRecordPause() { yesSaveRecord(); }

// This chain sends no result: the overlay for 0.3 s, then the "noSend" message with the button
// locked for 2 s.
void GameOverScreen::loginGPpause() {
    show(busyOverlay, true);
    platform::invoke(*this, "loginGP", 0.3f);
}

void GameOverScreen::loginGP() {
    setInteractable(gPlay, false);
    show(busyOverlay, false);
    if (myPopup) myPopup->send("setText", std::string("noSend"));
    platform::invoke(*this, "setButAct", 2.0f);
}

void GameOverScreen::setButAct() {
    show(busyOverlay, false);
    setInteractable(gPlay, true);
}
