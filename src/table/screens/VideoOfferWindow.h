#pragma once
// The video offer window on the way to game over. No video service is part
// of the game: the video button only shows the no-video look, and the one
// way to a spare black ball is addBalls. With no ball left the window ends
// the game through the controller at once, and the controller then never
// shows it.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct VideoOfferWindow {
    platform::GameObject* gameObject = nullptr;  // carries the window's own Canvas

    platform::GameObject* tvSearch = nullptr;
    platform::GameObject* tvOn = nullptr;
    platform::GameObject* tvOff = nullptr;
    platform::GameObject* refresh = nullptr;
    platform::GameObject* butVideo = nullptr;
    platform::GameObject* loading = nullptr;
    platform::GameObject* myLogic = nullptr;

    void Init();
    void setExit();
    void addBalls();
    void ShowVideo();
    void setRefresh();
    void showRewardedVideo();
    void setSound();
    void resetLoadScreen();

    static constexpr auto operations = platform::ops(
        "setRefresh", &VideoOfferWindow::setRefresh,
        "ShowRewardedAd", &VideoOfferWindow::showRewardedVideo,
        "setSound", &VideoOfferWindow::setSound);
};
