#pragma once
// The menu scene's controller. The menu is fourteen window slots (zones),
// one on screen at a time; a switch slides the current window out to the
// left and the next one in from the right (0.9 s), or jumps at once. While a
// switch runs (onPauseMenu) every zone request and every guarded command is
// dropped, not queued. The back button and the back key (Escape) follow one
// back rule per zone. The windows' buttons run the commands below.
//
// Zones: 0 loading, 1 main, 2 exit confirmation, 3 settings, 4 language,
// 5 rating reset, 6 difficulty, 7 one game's chart, 8 local top list,
// 9 rating menu, 10 "Rate our App", 11 help, 12 the world top (none without
// a rating host), 13 bonus type choice.
#include <array>

#include "platform/Ops.h"
#include "platform/Picture.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
}

struct MenuController {
    platform::GameObject* gameObject = nullptr;

    // Windows, one per zone.
    platform::GameObject* loading = nullptr;
    platform::GameObject* generalMenu = nullptr;
    platform::GameObject* exitMenu = nullptr;
    platform::GameObject* settings = nullptr;
    platform::GameObject* language = nullptr;
    platform::GameObject* resetmenu = nullptr;
    platform::GameObject* difficulty = nullptr;
    platform::GameObject* statistic = nullptr;
    platform::GameObject* localrating = nullptr;
    platform::GameObject* ratingmenu = nullptr;
    platform::GameObject* rateSend = nullptr;
    platform::GameObject* helpObj = nullptr;
    platform::GameObject* selectGame = nullptr;
    platform::GameObject* worldrating = nullptr;  // carries WorldTopList; only with a rating host

    // Frame buttons and other scene objects.
    platform::GameObject* closeCross = nullptr;
    platform::GameObject* setting = nullptr;
    platform::GameObject* backBut = nullptr;
    platform::GameObject* ver = nullptr;
    platform::GameObject* verLoad = nullptr;
    platform::GameObject* contgame = nullptr;
    platform::GameObject* continueGameShadow = nullptr;
    platform::GameObject* leaderBoardButton = nullptr;
    platform::GameObject* logoutShadow = nullptr;
    platform::GameObject* musicPlayer = nullptr;
    platform::GameObject* topList = nullptr;
    platform::GameObject* textObject = nullptr;
    platform::GameObject* musicButton = nullptr;
    platform::GameObject* soundButton = nullptr;
    platform::GameObject* dif0 = nullptr;
    platform::GameObject* dif1 = nullptr;
    platform::GameObject* dif2 = nullptr;
    platform::PictureRef onActive;   // a chosen difficulty button
    platform::PictureRef offActive;  // the other two

    static constexpr int kZones = 14;
    std::array<platform::GameObject*, kZones> arrMenu{};  // slot 12 empty without a rating host
    int numZone = 0;
    bool onPauseMenu = false;
    // Back from watching a game of the world top: the menu opens on it again.
    bool backFromWatching = false;

    // Off-screen place of a window, and the timing of an animated switch.
    static constexpr float kOffScreen = 1000;
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kGapSeconds = 0.1f;
    // The music fade lowers the volume by this much per frame.
    static constexpr float kFadeStep = 0.08f;

    void start();
    void update();

    // Windows and navigation.
    void selectZone(int z);
    void selectZoneFast(int z);
    void newZone();
    void setBack();
    void startPause();
    void startPauseOnsave();
    void startPauseWorld();
    void checkLogin();

    // Commands.
    // A new game at level 1, on the next kept dealt seed when there is one.
    void startGame();
    // A new game on the day's table of the player's difficulty, once its seed is in.
    void startDailyGame();
    void startContGame();
    void nextScene();
    void setGameType(int t);
    void setDiff(int d);
    void setLanguage(int l);
    void setLanguageFromLocale();
    void reloadSettings();
    void setMusic();
    void setSound();
    void startMusic();
    void muteMusic();
    void setResetAll();
    void setResetW3();
    void showLocalRating();
    // "Global Rating": the world top window, asked for afresh each time.
    void showWorldRating();
    void setRate();
    void noRate();
    void openPrivacyPolicy();
    void quitApp();
    void setQuit();
    void continueButtonState();
    void showLeaderBoard();
    void showLeaderBoardPause();
    void loginGPpause();
    void loginGP();
    void setButAct();
    void setVideo();

    static constexpr auto operations = platform::ops(
        "selectZone", &MenuController::selectZone,
        "newZone", &MenuController::newZone,
        "setBack", &MenuController::setBack,
        "startPause", &MenuController::startPause,
        "startPauseOnsave", &MenuController::startPauseOnsave,
        "startPauseWorld", &MenuController::startPauseWorld,
        "nextScene", &MenuController::nextScene,
        "reloadSettings", &MenuController::reloadSettings,
        "setSound", &MenuController::setSound,
        "startMusic", &MenuController::startMusic,
        "showLocalRating", &MenuController::showLocalRating,
        "quitApp", &MenuController::quitApp,
        "setQuit", &MenuController::setQuit,
        "continueButtonState", &MenuController::continueButtonState,
        "showLeaderBoardPause", &MenuController::showLeaderBoardPause,
        "loginGP", &MenuController::loginGP,
        "setButAct", &MenuController::setButAct);

private:
    void launchNewGame();
    void buttonRule();
    void musicFadeStart();
    platform::Task musicFade();
    bool validZone(int z) const;
};
