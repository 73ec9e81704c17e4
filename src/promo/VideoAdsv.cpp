/*
 * Settles how play goes on once this screen is done. With black balls left, setExit switches the
 * canvas off, clears the pause and tells myLogic; with none it reports game over instead. The
 * delayed steps are queued by name through platform::invoke.
 */
#include "promo/VideoAdsv.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "state/Balance.h"

using platform::GameObject;

namespace {

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void VideoAdsv::Init() {
    show(loading, true);
    setExit();
}

void VideoAdsv::setExit() {
    auto& b = Balance::get();
    if (b.numBlackBall <= 0) {
        if (myLogic) myLogic->send("setGameOver");
        return;
    }
    if (auto c = gameObject->get<platform::Canvas>()) c->enabled = false;
    b.onPause = false;
    platform::invoke(*this, "setSound", 0.5f);
    if (myLogic) myLogic->send("starOff");
}

// Does nothing while balls remain. The count becomes 1 before setExit runs, so that call takes the
// resuming branch, not game over.
void VideoAdsv::addBalls() {
    auto& b = Balance::get();
    if (b.numBlackBall > 0) return;
    b.numBlackBall = 1;
    setExit();
}

void VideoAdsv::ShowVideo() {
    auto but = butVideo ? butVideo->get<platform::Button>() : nullptr;
    if (!but || !but->interactable) return;
    show(tvSearch, false);
    show(tvOn, false);
    show(refresh, false);
    show(tvOff, true);
    platform::invoke(*this, "setRefresh", 3.0f);
    show(loading, true);
    // Off at once, so a second press stops at the check above and queues no further calls.
    but->interactable = false;
    platform::invoke(*this, "ShowRewardedAd", 0.3f);
}

void VideoAdsv::setRefresh() { show(refresh, true); }

// No video service exists; a reward would reach addBalls.
void VideoAdsv::ShowRewardedAd() {}

void VideoAdsv::setSound() {
    if (myLogic) myLogic->send("soundAdd");
}

void VideoAdsv::resetLoadScreen() { show(loading, false); }
