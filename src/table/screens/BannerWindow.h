#pragma once
// The banner window between two levels: the downloaded picture of the banner
// whose turn it is (banner_1) or, when there is none yet, the house picture
// (banner_2). It can be closed only after 2 s; closing hands back to the
// controller that opened it ("closeAd"), and the turn moves on only when a
// downloaded banner was really shown.
#include <array>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct BannerWindow {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* closeBut = nullptr;
    platform::GameObject* banner_1 = nullptr;
    platform::GameObject* banner_2 = nullptr;
    platform::GameObject* obj = nullptr;  // the controller that opened the window
    std::array<platform::GameObject*, 3> arrBan{};

    // The box banner_1 shows a picture in, in canvas units (the scene's
    // layout); pictures are decoded no larger than this on screen.
    static constexpr float kPictureWidth = 580;
    static constexpr float kPictureHeight = 700;

    void start();
    // Direct call by the table controller with its own object.
    void showBanner(platform::GameObject* controller);
    void showButton();
    void closeBanner();
    void setBanner_1();
    void showHousePicture();

    static constexpr auto operations = platform::ops(
        "showButton", &BannerWindow::showButton);
};
