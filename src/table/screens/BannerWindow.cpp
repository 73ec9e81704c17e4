#include "table/screens/BannerWindow.h"

#include "platform/Engine.h"
#include "game/BuildSettings.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"

using platform::show;

using platform::GameObject;

namespace {

Banner* currentBanner() {
    auto& b = GameRecord::get();
    if (b.house.numShowBanner < 0 || b.house.numShowBanner >= static_cast<int>(b.house.banners.size())) return nullptr;
    return &b.house.banners[static_cast<size_t>(b.house.numShowBanner)];
}

}  // namespace

void BannerWindow::start() {
    arrBan = {nullptr, banner_1, banner_2};
    show(banner_1, false);
    show(banner_2, false);
    show(closeBut, false);
}

void BannerWindow::showBanner(GameObject* controller) {
    obj = controller;
    show(closeBut, false);
    Banner* banner = currentBanner();
    if (banner && banner->sprite && banner_1) {
        if (auto img = banner_1->get<platform::Image>()) img->picture = banner->sprite;
        show(banner_1, true);
    } else {
        show(banner_2, true);
    }
    // The window cannot be closed during its first 2 s.
    platform::invoke(*this, "showButton", 2.0f);
}

void BannerWindow::showButton() { show(closeBut, true); }

void BannerWindow::closeBanner() {
    auto& b = GameRecord::get();
    // The turn moves on after a shown picture, and past one that will never
    // decode, so the banners after it are still fetched and shown.
    Banner* banner = currentBanner();
    if ((banner_1 && banner_1->activeSelf()) || (banner && banner->undecodable)) {
        b.house.numShowBanner += 1;
        if (b.house.numShowBanner >= static_cast<int>(b.house.banners.size())) b.house.numShowBanner = 0;
    }
    show(banner_1, false);
    // The window keeps no picture while hidden: a banner's pixels live only
    // as long as the banner list keeps them.
    if (banner_1)
        if (auto img = banner_1->get<platform::Image>()) img->picture = nullptr;
    show(banner_2, false);
    show(closeBut, false);
    if (obj) obj->send("closeAd");
}

void BannerWindow::setBanner_1() {
    // openUrl refuses anything but an http or https address.
    if (Banner* banner = currentBanner()) platform::Engine::get().app.openUrl(banner->link);
}

void BannerWindow::showHousePicture() { platform::Engine::get().app.openUrl(game::BuildSettings::get().homePage); }
