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
    platform::GameObject* gameLogic = nullptr;  // carries TableController
    platform::GameObject* effects = nullptr;    // carries EffectsPlayer
    platform::Vec2 pocket[7];                   // world centre of pocket 1..6 (0 unused)
};

struct TableHud {
    platform::GameObject* scoreDisplay = nullptr;        // ScoreDisplay
    platform::GameObject* star = nullptr;         // target star (world)
    platform::GameObject* myPopup = nullptr;      // myPopup panel
    platform::GameObject* levelStat = nullptr;    // LevelChart (level chart)
    platform::GameObject* levelInfo = nullptr;    // LevelInfoPanel panel
    platform::GameObject* pauseMenu = nullptr;    // pause window
    platform::GameObject* leaveQuestion = nullptr;  // "Leave without saving?" in the pause window
    platform::GameObject* musicButton = nullptr;  // SoundSwitch (music)
    platform::GameObject* soundButton = nullptr;  // SoundSwitch (sound)
    platform::GameObject* winner = nullptr;       // WinnerScreen
    platform::GameObject* gameOverObj = nullptr;  // GameOverScreen
    platform::GameObject* bannerWindow = nullptr;        // BannerWindow window
    platform::GameObject* bannerCanvas = nullptr;  // its canvas
    platform::GameObject* videoCanvas = nullptr;  // VideoOfferWindow window (its own Canvas)
    platform::GameObject* myLoading = nullptr;    // loading overlay
    platform::GameObject* infoText = nullptr;     // screen label "infoText"
    platform::GameObject* powerMarker = nullptr;       // power marker
    platform::GameObject* topBar = nullptr;       // the head-up bar
    platform::GameObject* pauseButton = nullptr;  // its pause button
    platform::GameObject* popupHolder = nullptr;  // what the popup slides in
    // The empty part of each end screen's panel where the popup stands while that screen is up.
    platform::GameObject* winnerPopupSpot = nullptr;
    platform::GameObject* gameOverPopupSpot = nullptr;
};

TableHud buildTableHud(platform::Scene& scene, const TableHudInputs& in);

}  // namespace scenes
