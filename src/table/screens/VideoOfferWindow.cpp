#include "table/screens/VideoOfferWindow.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "table/TableController.h"

using platform::show;

using platform::GameObject;


void VideoOfferWindow::Init() {
    show(loading, true);
    setExit();
}

void VideoOfferWindow::setExit() {
    auto& b = GameRecord::get();
    if (b.game.numBlackBall <= 0) {
        if (myLogic) myLogic->send("setGameOver");
        return;
    }
    if (auto c = gameObject->get<platform::Canvas>()) c->enabled = false;
    b.holds.onPause = false;
    // Delayed calls go by name through the header's operations table, so a renamed entry must
    // change in both places.
    platform::invoke(*this, "setSound", 0.5f);
    if (myLogic) myLogic->send("starOff");
}

void VideoOfferWindow::addBalls() {
    auto& b = GameRecord::get();
    if (b.game.numBlackBall > 0) return;
    // Once the end of the game has begun a ball would only make the table live
    // under the game-over screen.
    if (auto logic = myLogic ? myLogic->get<TableController>() : nullptr; logic && logic->isEnd) return;
    b.game.numBlackBall = 1;
    replayRecorder::videoBall();
    setExit();
    // The cue stayed away while no black ball was left.
    if (myLogic) myLogic->send("placeNewBlackNow");
}

void VideoOfferWindow::ShowVideo() {
    auto but = butVideo ? butVideo->get<platform::Button>() : nullptr;
    if (!but || !but->interactable) return;
    show(tvSearch, false);
    show(tvOn, false);
    show(refresh, false);
    show(tvOff, true);
    platform::invoke(*this, "setRefresh", 3.0f);
    show(loading, true);
    but->interactable = false;
    platform::invoke(*this, "ShowRewardedAd", 0.3f);
}

void VideoOfferWindow::setRefresh() { show(refresh, true); }

// No video service exists; a reward would reach addBalls.
void VideoOfferWindow::showRewardedVideo() {}

void VideoOfferWindow::setSound() {
    if (myLogic) myLogic->send("playSpareBallSound");
}

void VideoOfferWindow::resetLoadScreen() { show(loading, false); }
