#pragma once
// The level information panel: level, bonus type, score so far and the
// difficulty, kept up to date every frame. It slides in and out on request
// and refuses requests while it moves (1.4 s a toggle), during the first
// second of the scene, while the game is paused, or once the level or the
// game is over.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct LevelInfoPanel {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* levelText = nullptr;
    platform::GameObject* bonusTypeText = nullptr;
    platform::GameObject* priceBallObj = nullptr;
    platform::GameObject* levelInfo = nullptr;
    platform::GameObject* difficulty = nullptr;
    int numLevel = 0;
    int maxBonus = 0;
    int priceBall = 0;  // the score shown
    bool isOn = false;
    bool isPause = false;

    void start();
    void update();
    void reInfo();
    void showOn();
    void showOff();
    void clearPause();

    static constexpr auto operations = platform::ops(
        "showOn", &LevelInfoPanel::showOn,
        "showOff", &LevelInfoPanel::showOff,
        "clearPause", &LevelInfoPanel::clearPause);

private:
    void slideOut();
};
