#include "game/SceneIds.h"
#include "table/TableController.h"

#include <cmath>
#include <optional>
#include <string>

#include "table/AimGuide.h"
#include "table/Ball.h"
#include "table/BallCentre.h"
#include "table/CueTurn.h"
#include "table/Pocket.h"
#include "table/Strike.h"
#include "table/screens/ScoreDisplay.h"
#include "table/screens/GameOverScreen.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/screens/BannerPictures.h"
#include "table/screens/BannerWindow.h"
#include "table/screens/VideoOfferWindow.h"
#include "game/GameRecord.h"
#include "game/SettingsFile.h"
#include "game/SavedGame.h"
#include "game/SavedReplayFile.h"
#include "game/ReplayRecorder.h"
#include "game/WatchedGame.h"
#include "game/TopListFile.h"
#include "game/Scoring.h"

using platform::show;

using platform::Engine;
using platform::Key;
using platform::Vec2;
using platform::Vec3;

namespace {
platform::Canvas* canvasOf(platform::GameObject* o) { return o ? o->get<platform::Canvas>() : nullptr; }

// A one-step turn ends any spin a flick left on the cue.
void holdStill(platform::Body* cb) {
    if (!cb) return;
    // A kinematic cue stays where it is put. The velocities are cleared too, so nothing is left
    // over when moveTurn() makes the body dynamic again.
    cb->setKinematic(true);
    cb->setVelocity({});
    cb->setAngularVelocity(0);
}
}  // namespace

void TableController::send(platform::GameObject* to, const char* op) {
    if (to) to->send(op);
}

platform::Body* TableController::cueBody() const { return myCue ? myCue->get<platform::Body>() : nullptr; }

// Moves a ball in the plane and keeps its own z, because neither the rack nor the saved positions
// hold a depth. An unset slot is skipped.
void TableController::placeBall(int i, Vec2 p) {
    auto o = balls[static_cast<size_t>(i)];
    if (!o) return;
    o->setPosition(Vec3{p.x, p.y, o->position().z});
}

// ---- Start and level set-up ---------------------------------------------

void TableController::start() {
    auto& b = GameRecord::get();
    auto& e = Engine::get();
    fileCont = platform::files::path(b.names.fileCont);
    e.app.targetFrameRate = b.run.frameRate;
    b.holds.onPause = true;
    loading = true;

    if (auto cb = cueBody()) cb->setKinematic(true);

    balls[0] = blackBall;
    // The guide forecasts what Space strikes until a power key says otherwise.
    if (auto g = aimGuide ? aimGuide->get<AimGuide>() : nullptr) g->choosePower(static_cast<float>(shootPower));

    // The zoom first: the label's collider and the power marker are placed
    // through the camera, and a later zoom would leave them beside their marks.
    setSizeFactor();

    if (infoTextCollider && infoText) {
        Vec2 w = platform::view::screenToWorld(platform::view::screenPositionOf(*infoText));
        infoTextCollider->setPosition(Vec3{w.x, w.y, infoTextCollider->position().z});
    }

    if (arrowHint) {
        if (!b.run.firstHelp) {
            arrowHint->setActive(true);
            if (auto a = arrowHint->get<platform::Animator>()) {
                a->speed = 1;
                a->play("Strelka");
            }
            b.run.firstHelp = true;
        } else {
            arrowHint->setActive(false);
        }
    }

    std::array<Vec2, 7> rack = kRack;
    if (b.run.onTest) {
        for (int i = 0; i < 7; ++i)
            if (auto o = balls[static_cast<size_t>(i)]) rack[static_cast<size_t>(i)] = o->position().xy();
    }
    // A saved game whose replay was kept is played again from level 1 to where
    // it was left (the app runs playAgain under the loading cover), so it goes
    // on as the same game, recorded whole and ranked; without one it comes
    // back from its snapshot, unrecorded.
    std::optional<replay::Replay> again;
    if (b.game.onContinue && !b.run.skipSavedReplay) again = savedReplayFile::take();
    b.run.skipSavedReplay = false;
    if (again && !fitsSnapshot(*again)) again.reset();
    if (b.game.onContinue && !again) {
        ballArrayFirst = rack;
        for (int i = 0; i < 7; ++i)
            ballArrayCr[static_cast<size_t>(i)] = {b.snapshot.ballArrayPos[static_cast<size_t>(i)].x,
                                                   b.snapshot.ballArrayPos[static_cast<size_t>(i)].y};
        b.contGame();
        // A saved game comes back at rest: whatever its shot flags say (a save
        // on the frame the table came to rest, an edited file), no shot runs,
        // so the level start below puts the cue back.
        b.holds.onShoot = false;
        b.holds.onPower = false;
        lastScore = b.game.myScore;
        replayRecorder::dropGame();
    } else {
        ballArrayFirst = rack;
        ballArrayCr = rack;
        b.game.numLevel = 1;
        starOff();
        b.game.onSave = false;
        b.resetGame();
        if (again) {
            b.game.onContinue = false;
            for (int i = 1; i <= replay::kLevels; ++i)
                b.levels.gameType[static_cast<size_t>(i)] = again->levelTypes[static_cast<size_t>(i - 1)];
            replayRecorder::useSeed(again->seed);
            replayRecorder::useToken(again->token, again->daily);
            playAgain = std::move(again->moves);
            resumedScore = again->score;
        } else {
            firstGameEver = b.settings.contPlay == 0;
            b.settings.contPlay += 1;
        }
        b.game.myScore = 0;
        b.game.myScoreStat = 0;
        replayRecorder::beginGame(b);
    }

    for (int i = 0; i < 7; ++i) {
        placeBall(i, ballArrayCr[static_cast<size_t>(i)]);
        if (auto o = balls[static_cast<size_t>(i)]) {
            o->send("setBallOn");
            o->send("setIsCenter", false);
        }
    }

    show(myLoading, true);
    show(pauseMenu, false);
    show(winner, false);
    show(gameOverObj, false);
    platform::invoke(*this, "setLoad", 2.0f);

    if (powerMarker && powerMarkerTarget) {
        Vec2 c = platform::view::worldToCanvas(powerMarkerTarget->position().xy());
        powerMarker->setPosition(Vec3{c.x, c.y, powerMarker->position().z});
        powerMarker->setActive(false);
    }
    if (auto c = canvasOf(videoCanvas)) c->enabled = false;
    if (auto c = canvasOf(bannerCanvas)) c->enabled = true;

    if (!prepareBanner) prepareBanner = [this] { promo::prepareCurrentBanner(*gameObject); };
}

// The pause has to be lifted before resetLevel(): with onPause set, a fresh level would return at
// once and setStrong() would leave the old radius in place.
void TableController::setLoad() {
    GameRecord::get().holds.onPause = false;
    resetLevel();
}

// Two paths: a continued game keeps its balls, score and star and only readies the cue, while a
// fresh level puts back the rack and clears the level's counters. Both end paused, with
// closeLoading() due a second later. That call also clears onContinue, so the levels after a
// resumed one take the fresh path.
void TableController::resetLevel() {
    auto& b = GameRecord::get();
    auto level = static_cast<size_t>(b.game.numLevel);
    if (b.game.onContinue) {
        loading = true;
        setStrong(static_cast<float>(b.levels.targetRadius[level]));
        // Putting the cue back mid-shot would switch the cushions off under rolling balls.
        if (!b.holds.onShoot) {
            setStop();
            if (myCue) myCue->setAngle(90);
        }
        send(aimGuide, "setColor");
        send(scoreDisplay, "refreshCounters");
        b.holds.onPause = true;
        platform::invoke(*this, "closeLoading", 1.0f);
        if (b.game.numBlackBall <= 0) gameOver();
        show(star, false);
        if (b.game.starPocket != 0) starOn();
    } else {
        if (b.holds.onPause || b.holds.onShoot) return;
        loading = true;
        setStrong(static_cast<float>(b.levels.targetRadius[level]));
        for (int i = 0; i < 7; ++i) {
            placeBall(i, ballArrayFirst[static_cast<size_t>(i)]);
            if (auto o = balls[static_cast<size_t>(i)]) {
                o->send("setBallOn");
                o->send("setIsCenter", false);
            }
        }
        // Comes after the balls are placed, because setStop() puts the cue at the black ball's
        // current position.
        setStop();
        if (myCue) myCue->setAngle(90);
        b.game.xBonus = 1;
        send(aimGuide, "setColor");
        b.level.numShoot = 0;
        b.level.numActiveBall = 6;
        b.game.myScoreStat = 0;
        starOff();
        b.game.randomStar = false;
        send(scoreDisplay, "clearStar");
        send(scoreDisplay, "refreshCounters");
        b.holds.onPause = true;
        platform::invoke(*this, "closeLoading", 1.0f);
        if (b.game.numBlackBall <= 0) gameOver();
    }
}

void TableController::closeLoading() {
    auto& b = GameRecord::get();
    loading = false;
    // A game that ended at its level start stays frozen on its way to the end screens.
    if (b.game.numBlackBall > 0) b.holds.onPause = false;
    show(myLoading, false);
    if (b.game.numBlackBall > 0 && myPopup) myPopup->send("setText", std::string("nextlevel"));
    // A continued game with points sends this second text right after "nextlevel". onContinue is
    // cleared only below, once this test has read it.
    if (b.game.onContinue && b.game.myScore > 0 && myPopup) myPopup->send("setText", std::string("continueScore"));
    b.game.onContinue = false;
}

// Lifts the pause that setNewLevel() left on before calling resetLevel(), which would otherwise
// refuse to set up a fresh level.
void TableController::nextLevel() {
    auto& b = GameRecord::get();
    starOff();
    b.holds.onPause = false;
    // The winner screen ends the game after the last level; never step past it.
    if (b.game.numLevel < b.tuning.maxNumLevel) b.game.numLevel += 1;
    resetLevel();
}

// Gives the colliders of the six pocket targets the level's radius. It does nothing during a pause
// or a shot, so resetLevel() calls it before raising onPause.
void TableController::setStrong(float radius) {
    auto& b = GameRecord::get();
    if (b.holds.onPause || b.holds.onShoot) return;
    for (int i = 1; i <= 6; ++i)
        if (auto t = pocketTargets[static_cast<size_t>(i)])
            if (auto c = t->get<platform::Collider>()) c->setRadius(radius);
}

// Moves nothing, whatever the name suggests: it tells whether the white balls stand on their rack
// spots. The black ball is not compared, and unset slots are passed over.
bool TableController::setFirstPosition() {
    for (int i = 1; i <= 6; ++i) {
        auto o = balls[static_cast<size_t>(i)];
        if (!o) continue;
        if (!(o->position().xy() == ballArrayFirst[static_cast<size_t>(i)])) return false;
    }
    return true;
}

// Picks the zoom from height over width. A 1080 by 1920 screen gives 1.78 and gets 0.85; 768 by
// 1024 gives 1.33 and gets 1.03; square and wide screens get 0.98. A width of 0 counts as ratio 1
// and so also gets 0.98, without a division by zero.
float TableController::sizeFactorFor(int width, int height) {
    float ratio = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    if (ratio >= 1.7f) return 0.85f;
    if (ratio > 1.0f) return 1.03f;
    return 0.98f;
}

void TableController::setSizeFactor() {
    auto& app = Engine::get().app;
    if (!myCamera) return;
    if (auto cam = myCamera->get<platform::Camera>()) cam->zoom = sizeFactorFor(app.screenWidth, app.screenHeight);
}

void TableController::setPowerMarker(bool on) { show(powerMarker, on); }
void TableController::setLoading(bool on) { show(myLoading, on); }

// Returns the table to aiming: shot flags down, cue shown at the black ball, cushion colliders
// off, touch colliders and ruler on. setShoot() switches the same things the other way, so a
// change to one usually needs its mirror in the other.
void TableController::setStop() {
    auto& b = GameRecord::get();
    b.holds.onShoot = false;
    b.holds.onPower = false;
    if (myCue && blackBall) {
        Vec3 p = blackBall->position();
        myCue->setPosition(Vec3{p.x, p.y, myCue->position().z});
        myCue->setActive(true);
    }
    show(cushionColliders, false);
    show(touchColliders, true);
    if (touchAiming) touchAiming->send("setRuler", true);
}

// The multiplier falls back to 1 along with the star, so whatever takes the star away also ends a
// run built up on a Double level.
void TableController::starOff() {
    auto& b = GameRecord::get();
    show(star, false);
    b.game.randomStar = false;
    b.game.starPocket = 0;
    b.game.xBonus = 1;
    send(scoreDisplay, "refreshCounters");
}

void TableController::starOn() {
    platform::log::info("starOn");
    if (GameRecord::get().game.starPocket != 0) {
        show(star, true);
        send(scoreDisplay, "placeStar");
    }
}

// ---- Shot cycle ---------------------------------------------------------

void TableController::setShoot(float power) {
    auto& b = GameRecord::get();
    if (power == 0 || b.game.numBlackBall <= 0) {
        setStop();
        return;
    }
    // A demonstration on the cue goes: the shot goes where the player aimed.
    if (beforeAim) beforeAim(true);
    send(scoreDisplay, "placeDueStars");
    if (blackBall) soundPlace(blackBall->position().x);
    send(effects, "sndShoot");
    show(cushionColliders, true);
    show(touchColliders, false);
    for (auto o : balls)
        if (o)
            if (auto ball = o->get<Ball>()) ball->setShot();
    b.level.numShoot += 1;
    float angle = myCue ? myCue->angle() : 90.0f;
    replayRecorder::strike(angle, power);
    platform::log::debug("strike " + std::to_string(power) + " at " + std::to_string(angle));
    markCentres();
    if (blackBall) blackBall->setAngle(angle);
    if (blackBallShadows) blackBallShadows->setAngle(0);
    if (blackBall)
        if (auto body = blackBall->get<platform::Body>())
            body->addForce(strike::force(blackBall->right(), power));
    show(myCue, false);
    if (touchAiming) touchAiming->send("setRuler", false);
    b.holds.onPower = true;
    b.holds.onShoot = true;
    outcome.begin(b.level);
    b.level.firstShoot = false;
    if (arrowHint && arrowHint->activeSelf()) {
        if (auto a = arrowHint->get<platform::Animator>()) {
            a->play("Strelka");
            a->speed = 0;
        }
        arrowHint->setActive(false);
    }
}

void TableController::markCentres() {
    // Without a collider on the cue there is no aim line to mark from, and the ball centres are
    // left as they are.
    auto aim = myCue ? myCue->get<platform::Collider>() : nullptr;
    if (!aim || !blackBall) return;
    // The aim line starts at the black ball, wherever the cue was left.
    Vec3 p = blackBall->position();
    myCue->setPosition(Vec3{p.x, p.y, myCue->position().z});
    for (int i = 1; i <= 6; ++i)
        if (auto o = balls[static_cast<size_t>(i)])
            for (auto child : o->children())
                if (auto c = child->get<BallCentre>()) c->markFrom(*aim);
}

bool TableController::scoreEffectDone() {
    if (scoreDisplay)
        if (auto u = scoreDisplay->get<ScoreDisplay>()) return u->onAnimate();
    // No score display in the scene: nothing to wait for.
    GameRecord::get().holds.onEffectScore = false;
    return true;
}

// Rest means three things, asked in turn: no ball's body awake, no pocket still animating, no
// score effect pending. A ball without a body counts as resting. The effect comes last, so it is
// polled only once balls and pockets are done. setPaused() relies on the same answer.
bool TableController::changeStop() {
    for (auto o : balls) {
        if (!o) continue;
        auto body = o->get<platform::Body>();
        if (body && !body->isSleeping()) return false;
    }
    for (int i = 1; i <= 6; ++i)
        if (auto l = pockets[static_cast<size_t>(i)])
            if (auto pocketPart = l->get<Pocket>(); pocketPart && pocketPart->isAnimated()) return false;
    if (GameRecord::get().holds.onEffectScore) return scoreEffectDone();
    return true;
}

void TableController::closeShot() {
    auto& b = GameRecord::get();
    auto level = static_cast<size_t>(b.game.numLevel);
    setStop();

    // Multi-ball bonus.
    const int fell = ShotOutcome::ballsFell(b.level);
    if (fell >= 2) {
        if (myPopup) myPopup->send("setText", std::string("great"));
        int bonus = scoring::multiBallBonus(fell, b.levels.priceBall[level], b.settings.isDiff);
        scoring::addPoints(b.game.myScore, bonus);
        scoring::addPoints(b.game.myScoreStat, bonus);
        send(effects, "sndApplause");
        b.game.numDouble += fell;
    }

    // The multiplier of Double levels.
    if (b.levels.gameType[level] == levelTables::bonusDouble) {
        if (fell >= 1) {
            b.game.xBonus += fell;
            if (b.game.xBonus > b.levels.maxBonus[level]) b.game.xBonus = b.levels.maxBonus[level];
        } else {
            b.game.xBonus = 1;
        }
    }

    // Black ball lost in a pocket, or a shot that touched nothing.
    if (outcome.blackLost) {
        platform::log::info("Потеря шара в лузе");
        starOff();
        resetNewBlack();
    } else if (outcome.foul(b.level)) {
        platform::log::info("небыло удара");
        if (myPopup) myPopup->send("setText", std::string("foulcontact"));
        send(effects, "sndBB");
        outcome.payFoul(b.game);
        starOff();
        resetNewBlack();
    }
    outcome.close();

    grantSpareBalls();

    if (b.level.numActiveBall <= 0)
        setNewLevel();
    else if (!onResetBlack)
        send(scoreDisplay, "randomStar");

    if (b.game.numBlackBall <= 0 && b.level.numActiveBall > 0) gameOver();
    if (b.level.numActiveBall != 0) send(scoreDisplay, "refreshCounters");
    // The winning shot refreshes no counters, but a spare ball it earned and
    // the multiplier it reached are on the bar through "Level Complete !" and the chart.
    else {
        send(scoreDisplay, "refreshBlackBalls");
        send(scoreDisplay, "refreshMultiplier");
    }
    send(scoreDisplay, "clearStar");

    onResetBlack = false;
    pauseChanged = true;
    platform::invoke(*this, "clearPause", 0.3f);

    if (setFirstPosition()) b.level.numShoot = 0;
    for (auto o : balls)
        if (o) o->send("setIsCenter", false);
}

// closeShot() has already shown the cue through setStop(), so it is hidden again here. The black
// ball goes back to its rack spot at once; the cue follows half a second later in
// placeNewBlackNow().
void TableController::resetNewBlack() {
    show(myCue, false);
    if (blackBall) {
        Vec2 p = ballArrayFirst[0];
        blackBall->setPosition(Vec3{p.x, p.y, blackBall->position().z});
        blackBall->send("setBallOn");
        blackBall->setAngle(0);
    }
    if (blackBallShadows) blackBallShadows->setAngle(0);
    platform::invoke(*this, "placeNewBlackNow", 0.5f);
    onResetBlack = true;
}

void TableController::placeNewBlackNow() {
    // A key strike may come within the 0.5 s; putting the cue back now would
    // switch the cushions off under the rolling balls. Its close does it.
    if (GameRecord::get().holds.onShoot) return;
    // With no black ball left the game is over: a live-looking cue would
    // stand under "Game Over !" while nothing plays. A ball granted later
    // brings it back (VideoOfferWindow).
    if (GameRecord::get().game.numBlackBall <= 0) return;
    if (myCue) {
        myCue->setActive(true);
        if (blackBall) {
            Vec3 p = blackBall->position();
            myCue->setPosition(Vec3{p.x, p.y, 0});
        }
        myCue->setAngle(90);
    }
    setStop();
}

void TableController::clearPause() { pauseChanged = false; }

// ---- Evaluation and level end --------------------------------------------

void TableController::grantSpareBalls() {
    // The limit is tested anew for each threshold: with 2 black balls and two thresholds crossed
    // at once, the first makes 3 and the second is refused. lastScore moves on either way, so a
    // refused ball is not paid later.
    auto& b = GameRecord::get();
    for (int t : scoring::kSpareBallScores) {
        if (scoring::crossed(t, lastScore, b.game.myScore) && b.game.numBlackBall <= 2) {
            b.game.numBlackBall += 1;
            if (myPopup) myPopup->send("setText", "set" + std::to_string(t));
            send(effects, "sndMagic");
        }
    }
    lastScore = b.game.myScore;
}

// Loads nothing itself: it announces the finished level and freezes the table. The pause stays
// until nextLevel() lifts it.
void TableController::setNewLevel() {
    show(myCue, false);
    if (myPopup) myPopup->send("setText", std::string("complete"));
    send(effects, "sndWinLevel");
    GameRecord::get().holds.onPause = true;
}

void TableController::gameOver() {
    auto& b = GameRecord::get();
    // Forced to 0 because closeLoading(), pauseAllowed() and setPaused() all take a count of 0 or
    // less to mean that the game has ended.
    b.game.numBlackBall = 0;
    if (myPopup) myPopup->send("setText", std::string("gameover"));
    platform::invoke(*this, "playGameOverSound", 0.8f);
    // The flag is set directly, since setPaused() does nothing once the black balls are gone.
    b.holds.onPause = true;
}

void TableController::setGameOverTV() {
    if (videoCanvas)
        if (auto v = videoCanvas->get<VideoOfferWindow>()) v->Init();
    // With no ball to grant, Init has already ended the game (isEnd): the
    // offer would only flash with buttons that do nothing, so it stays hidden
    // and the game-over screen or the menu follows.
    if (auto c = canvasOf(videoCanvas)) c->enabled = !isEnd;
}

void TableController::setGameOver() {
    auto& b = GameRecord::get();
    // setMenu() saves the table whenever this flag is set, so it is cleared to keep a finished
    // game from being stored as one to resume.
    b.game.onContinue = false;
    replayRecorder::finishGame(b.game.myScore);
    // A score of 0 is ruled out before the list is asked. Only a score worth keeping gets the
    // points of its last level written into levelStat.
    if (b.game.myScore > 0 && topListFile::wouldKeep(b)) {
        b.run.onSaveTop = "onsave";
        (*b.game.levelStat)[static_cast<size_t>(b.game.numLevel)] = b.game.myScoreStat;
        b.game.onSave = true;
    } else {
        b.run.onSaveTop = "onload";
        b.game.onSave = false;
    }
    setEnds();
}

void TableController::setEnds() {
    // Blocks a second ending during the half second before finishEnds(), which lowers the flag
    // again. setGameOverTV() also reads it to learn that the game ended inside Init().
    if (isEnd) return;
    isEnd = true;
    savedGame::clearIfExists(fileCont);
    platform::invoke(*this, "finishEnds", 0.5f);
}

void TableController::finishEnds() {
    auto& b = GameRecord::get();
    setPaused(false);
    isEnd = false;
    if (auto c = canvasOf(videoCanvas)) c->enabled = false;
    // A game without points skips the game-over screen and goes straight to the menu.
    if (b.game.myScore <= 0) {
        show(myLoading, true);
        setMenu();
    } else {
        // The game is over: nothing under its screen plays on.
        b.holds.onPause = true;
        show(gameOverObj, true);
        if (gameOverObj)
            if (auto g = gameOverObj->get<GameOverScreen>()) g->showGameOver();
    }
}

void TableController::letsContinue() {
    starOff();
    if (myPopup) myPopup->send("setText", std::string("continue"));
}

void TableController::playGameOverSound() { send(effects, "sndGameOver"); }

// ---- Between levels -----------------------------------------------------

void TableController::showStatistic() {
    send(levelStat, "showStatistic");
    // The banner is prepared while the chart is opening, ahead of showAd(), which displays it.
    if (prepareBanner) prepareBanner();
}

void TableController::showAd() {
    // Also decides where the game goes after a level: below maxNumLevel the banner opens and
    // closeAd() leads on to the next level, while the last level goes to the winner screen with no
    // banner.
    auto& b = GameRecord::get();
    if (b.game.numLevel < b.tuning.maxNumLevel) {
        platform::log::info("включается реклама");
        show(myLoading, true);
        onAds = true;
        show(bannerWindow, true);
        if (bannerWindow)
            if (auto a = bannerWindow->get<BannerWindow>()) a->showBanner(gameObject);
    } else {
        show(winner, true);
        send(winner, "setWin");
    }
}

void TableController::closeAd() {
    show(bannerWindow, false);
    // Only the first close after showAd() schedules the next level; without onAds a repeated close
    // would skip one.
    if (onAds) {
        platform::invoke(*this, "nextLevel", 1.5f);
        onAds = false;
    }
}


// ---- Per frame: keys and the shot's end ----------------------------------

void TableController::update() {
    auto& b = GameRecord::get();
    if (beforeAim) beforeAim(false);
    auto& in = Engine::get().input;
    if (in.keyDown(Key::Escape) && pauseAllowed()) setPaused(Engine::get().timeScale == 1);
    if (b.holds.onPause) return;
    keyboard();
    if (!pauseChanged && b.holds.onShoot && changeStop()) closeShot();
}

void TableController::keyboard() {
    auto& b = GameRecord::get();
    auto& in = Engine::get().input;
    // A watched game of the world top strikes only as its replay says.
    if (b.holds.onShoot || watchedGame::watching()) return;
    // A key takes the cue over from a flick's spin: it turns at the key's rate
    // and rests when the key is let go.
    auto turn = [this](float d) {
        holdStill(cueBody());
        turnCue(d);
    };
    // Steps per frame, not per second: that is how the keys feel.
    if (in.key(Key::Left)) turn(deltaAngsmall);
    if (in.key(Key::Right)) turn(-deltaAngsmall);
    if (in.key(Key::Up)) turn(5 * deltaAngsmall);
    if (in.key(Key::Down)) turn(-5 * deltaAngsmall);
    for (int d = 1; d <= 9; ++d)
        if (in.keyDown(static_cast<Key>(static_cast<int>(Key::Keypad1) + d - 1))) {
            shootPower = d;
            // The guide forecasts the power Space will strike.
            if (auto g = aimGuide ? aimGuide->get<AimGuide>() : nullptr) g->choosePower(static_cast<float>(d));
        }
    if (in.keyDown(Key::Space)) setShoot(static_cast<float>(shootPower));
}

// ---- Pause and leaving ----------------------------------------------------

bool TableController::pauseAllowed() const {
    auto& b = GameRecord::get();
    // No pause while a level loads: resuming would clear onPause under the cover.
    // A watched game has no pause: the back key leaves it.
    if (watchedGame::watching() || loading || b.game.onWin || b.level.numActiveBall <= 0 || b.game.numBlackBall <= 0)
        return false;
    auto vc = canvasOf(videoCanvas);
    return !vc || !vc->enabled;
}

void TableController::openPause() {
    // Opens only: unlike Escape, a second call does not resume the game.
    if (pauseAllowed() && Engine::get().timeScale == 1) setPaused(true);
}

void TableController::setPaused(bool on) {
    auto& b = GameRecord::get();
    if (!changeStop()) return;
    if (b.game.numBlackBall <= 0 || b.level.numActiveBall <= 0) return;
    auto& e = Engine::get();
    show(leaveQuestion, false);
    if (on) {
        b.holds.onPause = true;
        e.timeScale = 0;
        show(pauseMenu, true);
        setMusic();
        setSound();
    } else {
        b.holds.onPause = false;
        e.timeScale = 1;
        show(pauseMenu, false);
    }
}

void TableController::setMenu() {
    auto& b = GameRecord::get();
    // Only a game meant to be resumed is saved; setContMenu() sets the flag for that. For the
    // random game type the current level's own type is stored too.
    if (b.game.onContinue) {
        setSavePos();
        if (b.settings.typeGame == levelTables::typeRandom)
            b.settings.typeGameContinue = b.levels.gameType[static_cast<size_t>(b.game.numLevel)];
    }
    // The pause window leaves time at 0, and the scale belongs to the engine, not the scene, so it
    // is restored before the menu loads.
    Engine::get().timeScale = 1;
    show(myLoading, true);
    Engine::get().loadScene(game::scene::kMenu);
}

void TableController::askLeave() {
    auto& b = GameRecord::get();
    if (b.game.onContinue || !gameInPlay() || !leaveQuestion) {
        setMenu();
        return;
    }
    show(leaveQuestion, true);
}

void TableController::leaveWithoutSaving() {
    show(leaveQuestion, false);
    // The game is over for good: a snapshot a hidden page or an exit kept of it must not come back.
    savedGame::clearIfExists(fileCont);
    savedReplayFile::clear();
    setMenu();
}

void TableController::keepPlaying() { show(leaveQuestion, false); }

void TableController::setContMenu() {
    GameRecord::get().game.onContinue = true;
    setMenu();
}

void TableController::setSavePos() {
    auto& b = GameRecord::get();
    for (int i = 0; i < 7; ++i) {
        if (auto o = balls[static_cast<size_t>(i)]) {
            Vec3 p = o->position();
            b.snapshot.ballArrayPos[static_cast<size_t>(i)] = {p.x, p.y};
        }
    }
    b.saveGame();
    // Beside the snapshot, its game's replay so far: the continued game goes on with it.
    savedReplayFile::save(replayRecorder::soFar(), b.game.myScore);
}

bool TableController::gameInPlay() const {
    auto& b = GameRecord::get();
    return !isEnd && !b.game.onWin && b.game.numBlackBall > 0 && b.level.numActiveBall > 0 && !b.holds.onShoot;
}

bool TableController::keepForLater() {
    auto& b = GameRecord::get();
    if (!gameInPlay()) {
        // A game lost or won on the way out leaves nothing to continue.
        savedGame::clearIfExists(fileCont);
        savedReplayFile::clear();
        return false;
    }
    setSavePos();
    if (b.settings.typeGame == levelTables::typeRandom)
        b.settings.typeGameContinue = b.levels.gameType[static_cast<size_t>(b.game.numLevel)];
    auto line = savedGame::encode(b.snapshot);
    if (!line) return false;
    platform::log::info("записываем новое состояние");
    return savedGame::write(fileCont, *line);
}

bool TableController::fitsSnapshot(const replay::Replay& r) const {
    auto& b = GameRecord::get();
    auto& s = b.snapshot;
    // The replay must be this game's: the one the menu continues, at the same score.
    if (s.masInt.size() != savedGame::kIntFields.size()) return false;
    if (r.difficulty != b.settings.isDiff || r.bonusType != b.settings.typeGame ||
        r.levelTypes.size() != static_cast<size_t>(replay::kLevels) ||
        r.score != s.masInt[savedGame::intIndex(savedGame::myScore)]) {
        platform::log::info("the saved game's replay is another game's: the game goes on unranked");
        return false;
    }
    return true;
}

bool TableController::matchesSnapshot() const {
    auto& b = GameRecord::get();
    auto& s = b.snapshot;
    if (s.masInt.size() != savedGame::kIntFields.size()) return false;
    for (auto field : {savedGame::numLevel, savedGame::myScore, savedGame::numBlackBall, savedGame::numActiveBall})
        if (field(b) != s.masInt[savedGame::intIndex(field)]) return false;
    // The file keeps seven digits: a ball that is where the snapshot says lies within a hair of it.
    for (int i = 0; i < 7; ++i) {
        auto o = balls[static_cast<size_t>(i)];
        if (!o) continue;
        Vec2 p = o->position().xy();
        auto want = s.ballArrayPos[static_cast<size_t>(i)];
        if (std::abs(p.x - want.x) > 0.05f || std::abs(p.y - want.y) > 0.05f) return false;
    }
    return true;
}

void TableController::quitApp() {
    platform::log::info("Quit");
    // As the menu's exit does: the choices made in the pause window are kept.
    settingsFile::save();
    Engine::get().app.quit();
}

// Changes no setting: it makes the button show the stored one, each time the pause window opens.
void TableController::setMusic() {
    if (musicButton) musicButton->send(GameRecord::get().settings.isMusic ? "onSound" : "offSound");
}

void TableController::setSound() {
    if (soundButton) soundButton->send(GameRecord::get().settings.isSound ? "onSound" : "offSound");
}

void TableController::showInfo() { send(levelInfo, "showOn"); }

void TableController::sndLoad() { send(effects, "sndLoad"); }
void TableController::playSpareBallSound() { send(effects, "sndMagic"); }
void TableController::playPocketSound() { send(effects, "sndPocket"); }
// setShoot() sends the place ahead of the sound it belongs to.
void TableController::soundPlace(float worldX) {
    if (effects) effects->send("setPlace", worldX);
}
void TableController::playBlackBallSound() { send(effects, "sndBB"); }
void TableController::sndBall() { send(effects, "sndOnBall"); }
void TableController::playCushionSound() { send(effects, "sndOnCushion"); }

// ---- Cue turning ----------------------------------------------------------

void TableController::turnCue(float delta) {
    if (myCue) myCue->setAngle(myCue->angle() + delta);
}

void TableController::oneLeft() {
    turnCue(deltaAngsmall);
    holdStill(cueBody());
}

void TableController::oneRight() {
    turnCue(-deltaAngsmall);
    holdStill(cueBody());
}

void TableController::setTouchTurn(float delta) { turnCue(delta); }

void TableController::moveTurn(float speed) {
    if (auto cb = cueBody()) {
        // A kinematic body does not respond to torque, so it is released first. holdStill() makes
        // it kinematic again and ends the spin.
        cb->setKinematic(false);
        cb->addTorque(cueTurn::spinTorque(speed));
    }
}
