#pragma once
// The table controller: one per table scene, the hub every table part talks
// to. It racks the balls and runs the loading sequence, strikes the black
// ball, waits for the table to come to rest, closes and judges each shot
// (bonuses, lost black balls, spare balls, level won, game over), turns the
// cue, reads the keyboard, pauses and leaves the table.
//
// The other parts are scene references, set by the scene; the controller
// sends them operations by name, and a reference the scene leaves empty
// simply receives nothing.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/Replay.h"

#include "platform/Math.h"
#include "platform/Ops.h"
#include "table/CueTurn.h"
#include "table/ShotOutcome.h"

namespace platform {
class GameObject;
struct Body;
}  // namespace platform

struct TableController {
    platform::GameObject* gameObject = nullptr;

    // Scene references.
    platform::GameObject* touchAiming = nullptr;
    platform::GameObject* cushionColliders = nullptr;
    platform::GameObject* touchColliders = nullptr;
    platform::GameObject* blackBall = nullptr;
    platform::GameObject* blackBallShadows = nullptr;
    platform::GameObject* myCue = nullptr;
    platform::GameObject* levelInfo = nullptr;
    platform::GameObject* myPopup = nullptr;
    platform::GameObject* star = nullptr;
    platform::GameObject* infoText = nullptr;
    platform::GameObject* infoTextCollider = nullptr;
    platform::GameObject* aimGuide = nullptr;
    platform::GameObject* levelStat = nullptr;
    platform::GameObject* bannerWindow = nullptr;
    platform::GameObject* bannerCanvas = nullptr;
    platform::GameObject* myLoading = nullptr;
    platform::GameObject* pauseMenu = nullptr;
    platform::GameObject* leaveQuestion = nullptr;
    platform::GameObject* winner = nullptr;
    platform::GameObject* gameOverObj = nullptr;
    platform::GameObject* videoCanvas = nullptr;
    platform::GameObject* scoreDisplay = nullptr;
    std::array<platform::GameObject*, 7> balls{};  // [0] the black ball (set at start), [1..6] ball_1 .. ball_6
    std::array<platform::GameObject*, 7> pocketTargets{};  // [1..6] lunka_1target ..
    std::array<platform::GameObject*, 7> pockets{};  // [1..6] luza_1 ..
    platform::GameObject* powerMarker = nullptr;
    platform::GameObject* powerMarkerTarget = nullptr;
    platform::GameObject* effects = nullptr;
    platform::GameObject* musicButton = nullptr;
    platform::GameObject* soundButton = nullptr;
    platform::GameObject* arrowHint = nullptr;
    platform::GameObject* myCamera = nullptr;

    // Own state.
    std::array<platform::Vec2, 7> ballArrayFirst{};
    std::array<platform::Vec2, 7> ballArrayCr{};
    bool pauseChanged = false;
    int shootPower = 5;
    // What the running shot did, told by the balls as it happens.
    ShotOutcome outcome;
    int lastScore = 0;
    bool onResetBlack = false;
    float deltaAngsmall = cueTurn::kKeyStep;
    bool isEnd = false;
    // The loading cover is up: from each level start until closeLoading.
    bool loading = true;
    // This is a new game and the settings counted none before it: the first
    // game ever on this device (the coach shows the gestures).
    bool firstGameEver = false;
    // Called first each frame (false) and before a strike (true): the first
    // game's coach hands the aim back before anyone acts on it.
    std::function<void(bool strike)> beforeAim;
    std::string fileCont;
    bool onAds = false;

    // A continued game's moves from level 1, to be played again at once
    // before the player takes over (the app runs them under the loading
    // cover), and the score the game had when it was saved.
    std::vector<replay::Move> playAgain;
    long long resumedScore = 0;

    // Prepares the next house banner's picture while the level chart shows.
    std::function<void()> prepareBanner;

    // The fixed rack, element 0 the black ball.
    static constexpr std::array<platform::Vec2, 7> kRack{
        platform::Vec2{0, -160}, {0, 144}, {20, 178}, {-20, 178}, {40, 212}, {-40, 212}, {0, 212}};

    void start();
    void update();

    // Set-up and level start.
    void setLoad();
    void resetLevel();
    void closeLoading();
    void nextLevel();
    void setStrong(float radius);
    bool setFirstPosition();
    void setSizeFactor();
    void setPowerMarker(bool show);
    void setLoading(bool show);
    void setStop();
    void starOff();
    void starOn();
    // Zoom for a screen of this shape.
    static float sizeFactorFor(int width, int height);

    // Shot cycle.
    void setShoot(float power);
    bool changeStop();
    void closeShot();
    void resetNewBlack();
    void placeNewBlackNow();
    void clearPause();

    // Evaluation and level end.
    void grantSpareBalls();
    void setNewLevel();
    void gameOver();
    void setGameOverTV();
    void setGameOver();
    void setEnds();
    void finishEnds();
    void letsContinue();
    void playGameOverSound();

    // Between levels.
    void showStatistic();
    void showAd();
    void closeAd();

    // Pause, keyboard, leaving.
    void keyboard();
    void setPaused(bool on);
    // The table's pause button: opens the pause window under the back key's rules.
    void openPause();
    // Whether the back key (or the pause button) may pause or resume now.
    bool pauseAllowed() const;
    void setMenu();
    // The pause window's Main Menu: with a game in play it asks "Leave
    // without saving?" first; otherwise it leaves at once.
    void askLeave();
    // Yes: the game is given up (a save an exit left of it goes too), then the menu.
    void leaveWithoutSaving();
    // No: back to the pause window.
    void keepPlaying();
    void setContMenu();
    void setSavePos();
    // A game the player may still play on: not ended, won or lost, no shot running.
    bool gameInPlay() const;
    // An exit the player did not choose: the game at rest goes to the saved
    // game's file (and its replay beside it) at once; a game that is over
    // clears it. True when a game was kept.
    bool keepForLater();
    // The game played again stands where its snapshot says.
    bool matchesSnapshot() const;
    void quitApp();
    void setMusic();
    void setSound();
    void showInfo();
    void sndLoad();
    void playSpareBallSound();
    void playPocketSound();
    // Where on the table (world x) the next effect happens: the ball's pocket.
    void soundPlace(float worldX);
    void playBlackBallSound();
    void sndBall();
    void playCushionSound();

    // Cue turning.
    void oneLeft();
    void oneRight();
    void setTouchTurn(float delta);
    void moveTurn(float speed);

    static constexpr auto operations = platform::ops(
        "setLoad", &TableController::setLoad,
        "closeLoading", &TableController::closeLoading,
        "nextLevel", &TableController::nextLevel,
        "setPowerMarker", &TableController::setPowerMarker,
        "starOff", &TableController::starOff,
        "setShoot", &TableController::setShoot,
        "placeNewBlackNow", &TableController::placeNewBlackNow,
        "clearPause", &TableController::clearPause,
        "gameOver", &TableController::gameOver,
        "setGameOverTV", &TableController::setGameOverTV,
        "setGameOver", &TableController::setGameOver,
        "finishEnds", &TableController::finishEnds,
        "playGameOverSound", &TableController::playGameOverSound,
        "showStatistic", &TableController::showStatistic,
        "showAd", &TableController::showAd,
        "closeAd", &TableController::closeAd,
        "setPaused", &TableController::setPaused,
        "openPause", &TableController::openPause,
        "setMenu", &TableController::setMenu,
        "askLeave", &TableController::askLeave,
        "leaveWithoutSaving", &TableController::leaveWithoutSaving,
        "keepPlaying", &TableController::keepPlaying,
        "setContMenu", &TableController::setContMenu,
        "quitApp", &TableController::quitApp,
        "setSound", &TableController::setSound,
        "showInfo", &TableController::showInfo,
        "sndLoad", &TableController::sndLoad,
        "playSpareBallSound", &TableController::playSpareBallSound,
        "playPocketSound", &TableController::playPocketSound,
        "soundPlace", &TableController::soundPlace,
        "playBlackBallSound", &TableController::playBlackBallSound,
        "oneLeft", &TableController::oneLeft,
        "oneRight", &TableController::oneRight,
        "setTouchTurn", &TableController::setTouchTurn,
        "moveTurn", &TableController::moveTurn);

private:
    platform::Body* cueBody() const;
    void turnCue(float delta);
    void placeBall(int i, platform::Vec2 p);
    void send(platform::GameObject* to, const char* op);
    bool scoreEffectDone();
    // The kept replay belongs to the saved game the menu continues.
    bool fitsSnapshot(const replay::Replay& r) const;
    // Each white ball's centre mark, from where the cue points at the strike.
    void markCentres();
};
