#pragma once
// The table scene's screen-space parts: the score display, the message
// popup, the level chart, the information panel, the pause window, the
// winner and game-over screens, the banner window and the video offer.
// The table scene builds the world (table, balls, pockets, cue) and then
// calls buildTableHud, which makes these objects and hands them back so the
// table controller's references can be set.
#include "platform/Math.h"

namespace platform {
class Scene;
class GameObject;
}  // namespace platform

namespace scenes {

struct TableHudInputs {
    platform::GameObject* gameLogic = nullptr;  // carries MyGameLogic
    platform::GameObject* soundMn = nullptr;    // carries SoundManadger
    platform::Vec2 pocket[7];                   // world centre of pocket 1..6 (0 unused)
};

struct TableHud {
    platform::GameObject* myUIX = nullptr;        // UIX
    platform::GameObject* star = nullptr;         // target star (world)
    platform::GameObject* myPopup = nullptr;      // myPopup panel
    platform::GameObject* levelStat = nullptr;    // LevelStatistic (level chart)
    platform::GameObject* levelInfo = nullptr;    // MyInfo panel
    platform::GameObject* pauseMenu = nullptr;    // pause window
    platform::GameObject* musicButton = nullptr;  // SoundBut (music)
    platform::GameObject* soundButton = nullptr;  // SoundBut (sound)
    platform::GameObject* winner = nullptr;       // GameWin
    platform::GameObject* gameOverObj = nullptr;  // GameOver
    platform::GameObject* myAdv = nullptr;        // MyAdv window
    platform::GameObject* myAdvCanvas = nullptr;  // its canvas
    platform::GameObject* videoCanvas = nullptr;  // VideoAdsv window (its own Canvas)
    platform::GameObject* myLoading = nullptr;    // loading overlay
    platform::GameObject* infoText = nullptr;     // screen label "infoText"
    platform::GameObject* ugolok = nullptr;       // power marker
};

TableHud buildTableHud(platform::Scene& scene, const TableHudInputs& in);

}  // namespace scenes
