/*
 * Free functions that keep no state of their own: they change the widgets and flags the caller
 * passes in, and the shared game record. On the way back markRecord comes first and puts the
 * result into the record, startEnds then clears the saved game, and backToMenu hands over to the
 * controller. The last two are tied by isSave, so a screen has to pass the same variable to both.
 */
#include "table/screens/EndScreen.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/GeneralText.h"
#include "game/SavedGame.h"
#include "game/TopListFile.h"
#include "game/ScoreText.h"
#include "game/TextTables.h"
#include "table/screens/WorldSend.h"

using platform::show;
using platform::setInteractable;

using platform::GameObject;

namespace endScreen {

void onlyBackOpen(GameObject* continueBut, GameObject* backBut, GameObject* gPlay) {
    setInteractable(continueBut, false);
    setInteractable(backBut, true);
    setInteractable(gPlay, false);
}

void showScore(GameObject* infoText, int score) {
    if (infoText)
        if (auto t = infoText->get<platform::Text>()) t->text = generalText(text::Score) + scoreText(score);
}

void warningPause(GameObject* warningText) {
    if (!warningText) return;
    const bool offline = worldSend::playedOffline();
    // The text is chosen even when the line then stays hidden; for a game both offline and
    // continued, the offline text wins.
    if (auto t = warningText->get<platform::Text>())
        t->text = offline ? textTables::rating(textTables::ratingText::Offline, GameRecord::get().settings.isLang)
                          : generalText(text::ContinuedNotRated);
    warningText->setActive(GameRecord::get().run.blockTopSend || offline);
}

// The level number is held to 0 to 9, so level 12 would write slot 9; wouldKeep is asked only
// after those points are in the record.
void markRecord(GameObject* busyOverlay) {
    auto& b = GameRecord::get();
    show(busyOverlay, true);
    b.run.onSaveTop = "onsave";
    (*b.game.levelStat)[static_cast<size_t>(std::clamp(b.game.numLevel, 0, 9))] = b.game.myScoreStat;
    b.game.onContinue = false;
    // The menu opens on the top list only for a result the list will keep.
    if (topListFile::wouldKeep(b)) b.game.onSave = true;
}

void offlineNote(GameObject* warningText) {
    if (worldSend::playedOffline()) warningPause(warningText);
}

bool startEnds(bool& isSave, std::string& fileCont) {
    // A repeated press during the caller's delay stops here and starts no second trip.
    if (isSave) return false;
    isSave = true;
    if (fileCont.empty()) fileCont = platform::files::path(GameRecord::get().names.fileCont);
    // Only an existing saved game is cleared; a missing one stays missing.
    savedGame::clearIfExists(fileCont);
    return true;
}

void backToMenu(GameObject* gameLogic, bool& isSave) {
    if (gameLogic) {
        gameLogic->send("setPaused", false);
        gameLogic->send("setMenu");
    }
    // Cleared even without a controller, or every later startEnds would answer false.
    isSave = false;
}

}  // namespace endScreen
