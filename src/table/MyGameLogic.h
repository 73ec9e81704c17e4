#pragma once
// The table controller: one per table scene, the hub every table part talks
// to. It racks the balls and runs the loading sequence, strikes the black
// ball, waits for the table to come to rest, closes and judges each shot
// (bonuses, lost black balls, spare balls, level won, game over), turns the
// cue, reads the keyboard, pauses and leaves the table.
//
// Other objects are reached by message name, so a part that is not in the
// scene simply receives nothing. Scene references are set by the scene.
#include <array>
#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/Ops.h"

namespace platform {
class GameObject;
struct Body;
}  // namespace platform

struct MyGameLogic {
    platform::GameObject* gameObject = nullptr;

    // Scene references.
    platform::GameObject* touchM = nullptr;
    platform::GameObject* stolColliders = nullptr;
    platform::GameObject* touchColliders = nullptr;
    platform::GameObject* blackBall = nullptr;
    platform::GameObject* blackBallSwadows = nullptr;
    platform::GameObject* myCue = nullptr;
    platform::GameObject* levelInfo = nullptr;
    platform::GameObject* myPopup = nullptr;
    platform::GameObject* star = nullptr;
    platform::GameObject* infoText = nullptr;
    platform::GameObject* infoTextCollider = nullptr;
    platform::GameObject* myLineika = nullptr;
    platform::GameObject* levelStat = nullptr;
    platform::GameObject* myAdv = nullptr;
    platform::GameObject* myAdvCanvas = nullptr;
    platform::GameObject* myLoading = nullptr;
    platform::GameObject* pauseMenu = nullptr;
    platform::GameObject* winner = nullptr;
    platform::GameObject* gameOverObj = nullptr;
    platform::GameObject* videoCanvas = nullptr;
    platform::GameObject* myUIX = nullptr;
    std::array<platform::GameObject*, 7> balls{};     // [1..6] ball_1 .. ball_6 (scene)
    std::array<platform::GameObject*, 7> lunkaTargets{};  // [1..6] lunka_1target ..
    std::array<platform::GameObject*, 7> luzas{};     // [1..6] luza_1 ..
    platform::GameObject* ugolok = nullptr;
    platform::GameObject* ugolokTarget = nullptr;
    platform::GameObject* soundMn = nullptr;
    platform::GameObject* musicButton = nullptr;
    platform::GameObject* soundButton = nullptr;
    platform::GameObject* strelkaHelp = nullptr;
    platform::GameObject* myCamera = nullptr;

    // Own state.
    std::array<platform::GameObject*, 7> ballArray{};
    std::array<platform::GameObject*, 7> lunkaArr{};
    std::array<platform::GameObject*, 7> luzaArray{};
    std::array<platform::Vec2, 7> ballArrayFirst{};
    std::array<platform::Vec2, 7> ballArrayCr{};
    bool changePausa = false;
    int shootPower = 5;
    int numBlackBall = 0;
    int lastScore = 0;
    bool onResetBlack = false;
    float deltaAngsmall = 0.6f;
    bool isEnd = false;
    std::string fileCont;
    bool onAds = false;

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
    void setUgolok(bool show);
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
    void p_resetNewBlack();
    void clrPausa();

    // Evaluation and level end.
    void chekLastScore();
    void setNewLevel();
    void gameOver();
    void setGameOverTV();
    void setGameOver();
    void setEnds();
    void p_setEnds();
    void letsContinue();
    void sndGamover();

    // Between levels.
    void showStatistic();
    void showAd();
    void closeAd();

    // Pause, keyboard, leaving.
    void keyboard();
    void setGamePausa(bool on);
    void setMenu();
    void setContMenu();
    void setSavePos();
    void quitApp();
    void setMusic();
    void setSound();
    void showInfo();
    void sndLoad();
    void soundAdd();
    void selSoundLuza();
    void setSoundBB();
    void sndBall();
    void sndBort();

    // Cue turning.
    void oneLeft();
    void oneRight();
    void setTouchTurn(float delta);
    void moveTurn(float speed);

    static constexpr auto operations = platform::ops(
        "setLoad", &MyGameLogic::setLoad, "resetLevel", &MyGameLogic::resetLevel, "closeLoading",
        &MyGameLogic::closeLoading, "nextLevel", &MyGameLogic::nextLevel, "setStrong", &MyGameLogic::setStrong,
        "setFirstPosition", &MyGameLogic::setFirstPosition, "setSizeFactor", &MyGameLogic::setSizeFactor,
        "setUgolok", &MyGameLogic::setUgolok, "setLoading", &MyGameLogic::setLoading, "setStop",
        &MyGameLogic::setStop, "starOff", &MyGameLogic::starOff, "starOn", &MyGameLogic::starOn, "setShoot",
        &MyGameLogic::setShoot, "changeStop", &MyGameLogic::changeStop, "resetNewBlack", &MyGameLogic::resetNewBlack,
        "p_resetNewBlack", &MyGameLogic::p_resetNewBlack, "clrPausa", &MyGameLogic::clrPausa, "chekLastScore",
        &MyGameLogic::chekLastScore, "setNewLevel", &MyGameLogic::setNewLevel, "gameOver", &MyGameLogic::gameOver,
        "setGameOverTV", &MyGameLogic::setGameOverTV, "setGameOver", &MyGameLogic::setGameOver, "setEnds",
        &MyGameLogic::setEnds, "p_setEnds", &MyGameLogic::p_setEnds, "letsContinue", &MyGameLogic::letsContinue,
        "sndGamover", &MyGameLogic::sndGamover, "showStatistic", &MyGameLogic::showStatistic, "showAd",
        &MyGameLogic::showAd, "closeAd", &MyGameLogic::closeAd, "setGamePausa", &MyGameLogic::setGamePausa,
        "setMenu", &MyGameLogic::setMenu, "setContMenu", &MyGameLogic::setContMenu, "setSavePos",
        &MyGameLogic::setSavePos, "quitApp", &MyGameLogic::quitApp, "setMusic", &MyGameLogic::setMusic, "setSound",
        &MyGameLogic::setSound, "showInfo", &MyGameLogic::showInfo, "sndLoad", &MyGameLogic::sndLoad, "soundAdd",
        &MyGameLogic::soundAdd, "selSoundLuza", &MyGameLogic::selSoundLuza, "setSoundBB", &MyGameLogic::setSoundBB,
        "sndBall", &MyGameLogic::sndBall, "sndBort", &MyGameLogic::sndBort, "oneLeft", &MyGameLogic::oneLeft,
        "oneRight", &MyGameLogic::oneRight, "setTouchTurn", &MyGameLogic::setTouchTurn, "moveTurn",
        &MyGameLogic::moveTurn);

private:
    platform::Body* cueBody() const;
    void turnCue(float delta);
    void placeBall(int i, platform::Vec2 p);
    void send(platform::GameObject* to, const char* op);
    void show(platform::GameObject* o, bool on);
    bool scoreEffectDone();
};
