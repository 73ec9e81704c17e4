/*
 * Runs the table from rack to game over, with Balance holding the state it shares with the rest of
 * the game. setShoot opens a shot by raising onShoot; update then polls changeStop until the table
 * is at rest, and closeShot settles bonuses, a lost black ball and the end of the level. onPause
 * blocks both keys and shot closing, and several methods refuse to work under it, so the order in
 * which it is set and cleared matters. Delayed steps are invoked by method name as a string, so a
 * renamed method needs its string changed too.
 */
#include "table/MyGameLogic.h"

#include <string>

#include "balls/Balls.h"
#include "balls/Luza.h"
#include "hud/UIX.h"
#include "menu/GameOver.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "promo/BannerPictures.h"
#include "promo/MyAdv.h"
#include "promo/VideoAdsv.h"
#include "scenes/Scenes.h"
#include "state/Balance.h"

using platform::Engine;
using platform::Key;
using platform::Vec2;
using platform::Vec3;

namespace {
// Spare black balls are earned when the score first passes these.
constexpr int kSpareThresholds[] = {1500, 2500};

platform::Canvas* canvasOf(platform::GameObject* o) { return o ? o->get<platform::Canvas>() : nullptr; }

// A one-step turn ends any spin a flick left on the cue.
void holdStill(platform::Body* cb) {
    if (!cb) return;
    cb->setKinematic(true);
    cb->setVelocity({});
    cb->setAngularVelocity(0);
}
}  // namespace

// Null targets are skipped here and in show(), which makes objects not set in the scene optional.
void MyGameLogic::send(platform::GameObject* to, const char* op) {
    if (to) to->send(op);
}

void MyGameLogic::show(platform::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

platform::Body* MyGameLogic::cueBody() const { return myCue ? myCue->get<platform::Body>() : nullptr; }

// The ball keeps its own z; only its place on the table changes.
void MyGameLogic::placeBall(int i, Vec2 p) {
    auto o = ballArray[static_cast<size_t>(i)];
    if (!o) return;
    o->setPosition(Vec3{p.x, p.y, o->position().z});
}

// ---- Start and level set-up ---------------------------------------------

void MyGameLogic::start() {
    auto& b = Balance::get();
    auto& e = Engine::get();
    fileCont = platform::files::path(b.fileCont);
    e.app.vSyncCount = 0;
    e.app.targetFrameRate = b.framrate;
    // Holds play until setLoad runs, two seconds after this set-up.
    b.onPause = true;

    // A kinematic cue stays where it is put; only moveTurn releases it to spin.
    if (auto cb = cueBody()) cb->setKinematic(true);

    ballArray[0] = blackBall;
    // Slot 0 belongs to the black ball. Slots 1 to 6 line up across the ball, target and pocket
    // arrays, and slot 0 of the latter two is not filled here.
    for (int i = 1; i <= 6; ++i) {
        ballArray[static_cast<size_t>(i)] = balls[static_cast<size_t>(i)];
        lunkaArr[static_cast<size_t>(i)] = lunkaTargets[static_cast<size_t>(i)];
        luzaArray[static_cast<size_t>(i)] = luzas[static_cast<size_t>(i)];
    }

    // The zoom first: the label's collider and the power marker are placed
    // through the camera, and a later zoom would leave them beside their marks.
    setSizeFactor();

    if (infoTextCollider && infoText) {
        Vec2 w = platform::view::screenToWorld(platform::view::screenPositionOf(*infoText));
        infoTextCollider->setPosition(Vec3{w.x, w.y, infoTextCollider->position().z});
    }

    // The hint plays only while firstHelp is unset; the first start that finds the object sets it.
    if (strelkaHelp) {
        if (!b.firstHelp) {
            strelkaHelp->setActive(true);
            if (auto a = strelkaHelp->get<platform::Animator>()) {
                a->speed = 1;
                a->play("Strelka", 0, 0);
            }
            b.firstHelp = true;
        } else {
            strelkaHelp->setActive(false);
        }
    }

    std::array<Vec2, 7> rack = kRack;
    // In test mode the balls' places in the scene become the rack, so later resets return to them.
    if (b.onTest) {
        for (int i = 0; i < 7; ++i)
            if (auto o = ballArray[static_cast<size_t>(i)]) rack[static_cast<size_t>(i)] = o->position().xy();
    }
    if (b.onContinue) {
        // Even in a continued game the first positions are the rack, not the saved places: a lost
        // black ball returns there, and setFirstPosition compares against it.
        ballArrayFirst = rack;
        for (int i = 0; i < 7; ++i)
            ballArrayCr[static_cast<size_t>(i)] = {b.ballArrayPos[static_cast<size_t>(i)].x,
                                                   b.ballArrayPos[static_cast<size_t>(i)].y};
        b.contGame();
        // Taken after contGame, so that a game going on at 1600 points does not earn the
        // 1500-point ball again.
        lastScore = b.myScore;
    } else {
        ballArrayFirst = rack;
        ballArrayCr = rack;
        b.numLevel = 1;
        starOff();
        b.onSave = false;
        b.resetGame();
        b.contPlay += 1;
        b.myScore = 0;
        b.myScoreStat = 0;
    }

    for (int i = 0; i < 7; ++i) {
        placeBall(i, ballArrayCr[static_cast<size_t>(i)]);
        if (auto o = ballArray[static_cast<size_t>(i)]) {
            o->send("setballOn");
            o->send("setIsCenter", false);
        }
    }

    show(myLoading, true);
    show(pauseMenu, false);
    show(winner, false);
    show(gameOverObj, false);
    platform::invoke(*this, "setLoad", 2.0f);

    if (ugolok && ugolokTarget) {
        Vec2 c = platform::view::worldToCanvas(ugolokTarget->position().xy());
        ugolok->setPosition(Vec3{c.x, c.y, ugolok->position().z});
        ugolok->setActive(false);
    }
    // The enabled flag also tells update whether the video is open: Escape does nothing while it
    // is set.
    if (auto c = canvasOf(videoCanvas)) c->enabled = false;
    if (auto c = canvasOf(myAdvCanvas)) c->enabled = true;

    // A banner function assigned before start is kept.
    if (!prepareBanner) prepareBanner = [this] { promo::prepareCurrentBanner(*gameObject); };
}

// The pause must be lifted first, because resetLevel returns early under it for a new game, and
// setStrong does so in both cases.
void MyGameLogic::setLoad() {
    Balance::get().onPause = false;
    resetLevel();
}

void MyGameLogic::resetLevel() {
    auto& b = Balance::get();
    auto level = static_cast<size_t>(b.numLevel);
    // A continued game keeps its balls and counters: start has already placed the balls, so only
    // the hole size, the cue and the display are set up.
    if (b.onContinue) {
        // Must run before onPause goes up below, or setStrong would leave the old radius in place.
        setStrong(static_cast<float>(b.targetRadius[level]));
        setStop();
        if (myCue) myCue->setAngle(90);
        send(myLineika, "setColor");
        send(myUIX, "rfUIX");
        b.onPause = true;
        platform::invoke(*this, "closeLoading", 1.0f);
        if (b.numBlackBall <= 0) gameOver();
        show(star, false);
        if (b.starLuza != 0) starOn();
    } else {
        if (b.onPause || b.onShoot) return;
        setStrong(static_cast<float>(b.targetRadius[level]));
        for (int i = 0; i < 7; ++i) {
            placeBall(i, ballArrayFirst[static_cast<size_t>(i)]);
            if (auto o = ballArray[static_cast<size_t>(i)]) {
                o->send("setballOn");
                o->send("setIsCenter", false);
            }
        }
        // Follows the placing of the balls, because setStop puts the cue where the black ball now
        // stands.
        setStop();
        if (myCue) myCue->setAngle(90);
        b.xBonus = 1;
        send(myLineika, "setColor");
        b.numShoot = 0;
        b.numActiveBall = 6;
        b.myScoreStat = 0;
        starOff();
        b.randomStar = false;
        send(myUIX, "clearStar");
        send(myUIX, "rfUIX");
        b.onPause = true;
        platform::invoke(*this, "closeLoading", 1.0f);
        if (b.numBlackBall <= 0) gameOver();
    }
    // closeShot compares this copy with the live count to tell a lost or gained ball from an
    // unchanged one.
    numBlackBall = b.numBlackBall;
}

void MyGameLogic::closeLoading() {
    auto& b = Balance::get();
    b.onPause = false;
    show(myLoading, false);
    if (b.numBlackBall > 0 && myPopup) myPopup->send("setText", std::string("nextlevel"));
    // For a continued game with points this message follows "nextlevel", so two are sent in a row.
    if (b.onContinue && b.myScore > 0 && myPopup) myPopup->send("setText", std::string("continueScore"));
    // Cleared last, since resetLevel and the message test above both still need it.
    b.onContinue = false;
}

void MyGameLogic::nextLevel() {
    auto& b = Balance::get();
    starOff();
    // setNewLevel left the game paused, and resetLevel would return without doing anything if it
    // stayed so.
    b.onPause = false;
    // The winner screen ends the game after the last level; never step past it.
    if (b.numLevel < b.maxNumLevel) b.numLevel += 1;
    resetLevel();
}

// Sets the radius of the six hole targets. It does nothing during a pause or a shot, so callers
// must choose their moment.
void MyGameLogic::setStrong(float radius) {
    auto& b = Balance::get();
    if (b.onPause || b.onShoot) return;
    for (int i = 1; i <= 6; ++i)
        if (auto t = lunkaArr[static_cast<size_t>(i)])
            if (auto c = t->get<platform::Collider>()) c->setRadius(radius);
}

// Only tests, in spite of its name: true while the white balls stand exactly on their rack places.
// The black ball is not compared and missing balls are skipped. Exact equality is meant, as an
// untouched ball still has the very numbers it was placed with.
bool MyGameLogic::setFirstPosition() {
    for (int i = 1; i <= 6; ++i) {
        auto o = ballArray[static_cast<size_t>(i)];
        if (!o) continue;
        if (!(o->position().xy() == ballArrayFirst[static_cast<size_t>(i)])) return false;
    }
    return true;
}

// A 1080 x 1920 screen has ratio 1.78 and gets 0.85; 768 x 1024 has 1.33 and gets 1.03; 1920 x
// 1080 has 0.56 and gets 0.98. A square screen, or a width of zero, also gets 0.98.
float MyGameLogic::sizeFactorFor(int width, int height) {
    float ratio = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    if (ratio >= 1.7f) return 0.85f;
    if (ratio > 1.0f) return 1.03f;
    return 0.98f;
}

void MyGameLogic::setSizeFactor() {
    auto& app = Engine::get().app;
    if (!myCamera) return;
    if (auto cam = myCamera->get<platform::Camera>()) cam->zoom = sizeFactorFor(app.screenWidth, app.screenHeight);
}

void MyGameLogic::setUgolok(bool on) { show(ugolok, on); }
void MyGameLogic::setLoading(bool on) { show(myLoading, on); }

// Returns the table to aiming and mirrors setShoot: cushion colliders off, touch areas on, cue
// back on the black ball. The black ball must be in its final place before this is called.
void MyGameLogic::setStop() {
    auto& b = Balance::get();
    b.onShoot = false;
    b.onPower = false;
    if (myCue && blackBall) {
        Vec3 p = blackBall->position();
        myCue->setPosition(Vec3{p.x, p.y, myCue->position().z});
        myCue->setActive(true);
    }
    show(stolColliders, false);
    show(touchColliders, true);
    if (touchM) touchM->send("setLineika", true);
}

// Also drops the multiplier to 1, so losing the star costs the bonus built up on Double levels.
void MyGameLogic::starOff() {
    auto& b = Balance::get();
    show(star, false);
    b.randomStar = false;
    b.starLuza = 0;
    b.xBonus = 1;
    send(myUIX, "rfUIX");
}

void MyGameLogic::starOn() {
    platform::log::info("starOn");
    if (Balance::get().starLuza != 0) {
        show(star, true);
        send(myUIX, "conStart");
    }
}

// ---- Shot cycle ---------------------------------------------------------

void MyGameLogic::setShoot(float power) {
    auto& b = Balance::get();
    // A strike without power or without a black ball left only returns to aiming; it is not
    // counted as a shot.
    if (power == 0 || b.numBlackBall <= 0) {
        setStop();
        return;
    }
    send(soundMn, "sndShoot");
    show(stolColliders, true);
    show(touchColliders, false);
    for (auto o : ballArray)
        if (o)
            if (auto ball = o->get<Balls>()) ball->setShot();
    b.numShoot += 1;
    // The force goes along the black ball's right(), so the ball has to take the cue's angle
    // first. At 90 degrees that direction is straight up the table.
    float angle = myCue ? myCue->angle() : 90.0f;
    if (blackBall) blackBall->setAngle(angle);
    // The shadow is set back to angle 0 after the ball has turned.
    if (blackBallSwadows) blackBallSwadows->setAngle(0);
    if (blackBall)
        if (auto body = blackBall->get<platform::Body>())
            body->addForce(blackBall->right() * (power * static_cast<float>(b.valPower)));
    show(myCue, false);
    if (touchM) touchM->send("setLineika", false);
    b.onPower = true;
    // From here update waits for the table to come to rest.
    b.onShoot = true;
    b.numDoubleShoot = 0;
    b.firstShoot = false;
    // The tallies and this copy are taken fresh for each shot; closeShot judges the shot only by
    // what changed after this point.
    numBlackBall = b.numBlackBall;
    b.numBlackBallContact = 0;
    if (strelkaHelp && strelkaHelp->activeSelf()) {
        if (auto a = strelkaHelp->get<platform::Animator>()) {
            a->play("Strelka", 0, 0);
            a->speed = 0;
        }
        strelkaHelp->setActive(false);
    }
}

bool MyGameLogic::scoreEffectDone() {
    if (myUIX)
        if (auto u = myUIX->get<UIX>()) return u->onAnimate();
    // No score display in the scene: nothing to wait for.
    Balance::get().onEffectScore = false;
    return true;
}

// At rest means three things in turn: each ball's body asleep, no pocket still animating, and the
// score effect finished. The last test can change state, as scoreEffectDone may clear
// onEffectScore, so it comes only once the others have passed. Missing objects count as at rest.
bool MyGameLogic::changeStop() {
    for (auto o : ballArray) {
        if (!o) continue;
        auto body = o->get<platform::Body>();
        if (body && !body->isSleeping()) return false;
    }
    for (int i = 1; i <= 6; ++i)
        if (auto l = luzaArray[static_cast<size_t>(i)])
            if (auto luza = l->get<Luza>(); luza && luza->isAnimated()) return false;
    if (Balance::get().onEffectScore) return scoreEffectDone();
    return true;
}

void MyGameLogic::closeShot() {
    auto& b = Balance::get();
    auto level = static_cast<size_t>(b.numLevel);
    // Lowers onShoot at once, so the same shot cannot be closed twice.
    setStop();

    // Multi-ball bonus.
    if (b.numDoubleShoot >= 2) {
        if (myPopup) myPopup->send("setText", std::string("great"));
        // Three balls at a price of 10 with isDiff 1 give 3 * (10 + 5) * 2 = 90 points.
        int bonus = b.numDoubleShoot * (b.priceBall[level] + 5) * (b.isDiff + 1);
        b.myScore += bonus;
        b.myScoreStat += bonus;
        send(soundMn, "sndApplod");
        // Adds the number of balls, not one per shot: a shot with three raises it by 3.
        b.numDouble += b.numDoubleShoot;
    }

    // The multiplier of Double levels.
    if (b.gameType[level] == 1) {
        // One ball is enough here, unlike the bonus above. From 1, a shot with two balls leads to
        // 3, or to the level's maximum if that is lower; a shot with none starts over at 1.
        if (b.numDoubleShoot >= 1) {
            b.xBonus += b.numDoubleShoot;
            if (b.xBonus > b.maxBonus[level]) b.xBonus = b.maxBonus[level];
        } else {
            b.xBonus = 1;
        }
    }

    // Black ball lost in a pocket, or a shot that touched nothing.
    if (numBlackBall != b.numBlackBall) {
        // A higher count means a ball was gained during the shot, which needs no reset. A lower
        // one means the loss has already been counted, so nothing is subtracted here.
        if (numBlackBall < b.numBlackBall) {
            numBlackBall = b.numBlackBall;
        } else {
            platform::log::info("Потеря шара в лузе");
            starOff();
            resetNewBlack();
        }
    } else if (b.numBlackBallContact == 0) {
        platform::log::info("небыло удара");
        if (myPopup) myPopup->send("setText", std::string("foulcontact"));
        send(soundMn, "sndBB");
        // For a shot without contact the ball is taken here, before resetNewBlack copies the
        // count.
        b.numBlackBall -= 1;
        starOff();
        resetNewBlack();
    }

    // Comes after the bonus and any loss but before the game-over test: a last ball lost while the
    // score passes 1500 is replaced in time, and play goes on.
    chekLastScore();

    if (b.numActiveBall <= 0)
        setNewLevel();
    else if (!onResetBlack)
        send(myUIX, "randomStar");

    // Clearing the table takes precedence: with no white ball left, losing the last black ball
    // does not end the game here.
    if (b.numBlackBall <= 0 && b.numActiveBall > 0) gameOver();
    if (b.numActiveBall != 0) send(myUIX, "rfUIX");
    send(myUIX, "clearStar");

    onResetBlack = false;
    // Keeps update from closing a new shot during the next 0.3 s.
    changePausa = true;
    platform::invoke(*this, "clrPausa", 0.3f);

    // If no white ball left its place, the next strike counts as the first shot again.
    if (setFirstPosition()) b.numShoot = 0;
    for (auto o : ballArray)
        if (o) o->send("setIsCenter", false);
}

void MyGameLogic::resetNewBlack() {
    // closeShot has just shown the cue through setStop, so it is hidden again until
    // p_resetNewBlack brings it back half a second later.
    show(myCue, false);
    if (blackBall) {
        Vec2 p = ballArrayFirst[0];
        blackBall->setPosition(Vec3{p.x, p.y, blackBall->position().z});
        blackBall->send("setballOn");
        blackBall->setAngle(0);
    }
    if (blackBallSwadows) blackBallSwadows->setAngle(0);
    platform::invoke(*this, "p_resetNewBlack", 0.5f);
    // Tells closeShot not to ask for a random star after this shot.
    onResetBlack = true;
    numBlackBall = Balance::get().numBlackBall;
}

void MyGameLogic::p_resetNewBlack() {
    // A key strike may come within the 0.5 s; putting the cue back now would
    // switch the cushions off under the rolling balls. Its close does it.
    if (Balance::get().onShoot) return;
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

void MyGameLogic::clrPausa() { changePausa = false; }

// ---- Evaluation and level end --------------------------------------------

void MyGameLogic::chekLastScore() {
    auto& b = Balance::get();
    for (int t : kSpareThresholds) {
        // Rewards the crossing, not the height: going from 1450 to 1520 earns a ball, and the next
        // check from 1520 does not. With more than two balls in hand nothing is added. A jump past
        // both marks tests the second with the count already raised.
        if (b.myScore >= t && lastScore < t && b.numBlackBall <= 2) {
            b.numBlackBall += 1;
            if (myPopup) myPopup->send("setText", "set" + std::to_string(t));
            send(soundMn, "sndMagic");
        }
    }
    // Moves on even when no ball was given, so a mark passed with a full count is used up.
    lastScore = b.myScore;
}

// Only announces the finished level and stops play; the level number changes later, in nextLevel.
void MyGameLogic::setNewLevel() {
    show(myCue, false);
    if (myPopup) myPopup->send("setText", std::string("complete"));
    send(soundMn, "sndWinLevel");
    Balance::get().onPause = true;
}

void MyGameLogic::gameOver() {
    auto& b = Balance::get();
    // With the count at zero, setShoot and the Escape key in update both refuse to act.
    b.numBlackBall = 0;
    if (myPopup) myPopup->send("setText", std::string("gameover"));
    platform::invoke(*this, "sndGamover", 0.8f);
    b.onPause = true;
}

void MyGameLogic::setGameOverTV() {
    if (videoCanvas)
        if (auto v = videoCanvas->get<VideoAdsv>()) v->Init();
    if (auto c = canvasOf(videoCanvas)) c->enabled = true;
}

void MyGameLogic::setGameOver() {
    auto& b = Balance::get();
    // Keeps setMenu from saving the positions of a game that has ended.
    b.onContinue = false;
    // The score must be strictly above score20; an equal one is not marked for saving.
    if (b.myScore > 0 && b.score20 < b.myScore) {
        b.onSaveTop = "onsave";
        (*b.levelStat)[static_cast<size_t>(b.numLevel)] = b.myScoreStat;
        b.onSave = true;
    } else {
        b.onSaveTop = "onload";
        b.onSave = false;
    }
    setEnds();
}

void MyGameLogic::setEnds() {
    // Repeated calls within the half second before p_setEnds are dropped, so the ending runs once.
    if (isEnd) return;
    isEnd = true;
    // An existing file is overwritten with "0"; a missing one is not created.
    if (platform::files::exists(fileCont)) platform::files::writeText(fileCont, "0");
    platform::invoke(*this, "p_setEnds", 0.5f);
}

void MyGameLogic::p_setEnds() {
    auto& b = Balance::get();
    setGamePausa(false);
    isEnd = false;
    if (auto c = canvasOf(videoCanvas)) c->enabled = false;
    // A game without points skips the game-over screen and goes straight to the menu.
    if (b.myScore <= 0) {
        show(myLoading, true);
        setMenu();
    } else {
        show(gameOverObj, true);
        if (gameOverObj)
            if (auto g = gameOverObj->get<GameOver>()) g->seGameOver();
    }
}

void MyGameLogic::letsContinue() {
    starOff();
    // Takes over the present count, so balls added before going on are not seen as a change made
    // by a shot.
    numBlackBall = Balance::get().numBlackBall;
    if (myPopup) myPopup->send("setText", std::string("continue"));
}

void MyGameLogic::sndGamover() { send(soundMn, "sndGameOver"); }

// ---- Between levels -----------------------------------------------------

void MyGameLogic::showStatistic() {
    send(levelStat, "showStatistic");
    if (prepareBanner) prepareBanner();
}

void MyGameLogic::showAd() {
    auto& b = Balance::get();
    if (b.numLevel < b.maxNumLevel) {
        platform::log::info("включается реклама");
        show(myLoading, true);
        // Raised before showAdv, so a closeAd that arrives during that call still leads to the
        // next level.
        onAds = true;
        show(myAdv, true);
        if (myAdv)
            if (auto a = myAdv->get<MyAdv>()) a->showAdv(gameObject);
    } else {
        show(winner, true);
        send(winner, "setWin");
    }
}

void MyGameLogic::closeAd() {
    show(myAdv, false);
    // Only the first close after an ad schedules the next level; a repeated one cannot skip a
    // level.
    if (onAds) {
        platform::invoke(*this, "nextLevel", 1.5f);
        onAds = false;
    }
}


// ---- Per frame: keys and the shot's end ----------------------------------

void MyGameLogic::update() {
    auto& b = Balance::get();
    auto& in = Engine::get().input;
    // Handled before the pause test below, or Escape could open the pause menu but not close it.
    if (in.keyDown(Key::Escape) && !b.onWin && b.numActiveBall > 0 && b.numBlackBall > 0) {
        auto vc = canvasOf(videoCanvas);
        // The time scale serves as the switch: at 1 the game pauses, at 0 it resumes.
        if (!vc || !vc->enabled) setGamePausa(Engine::get().timeScale == 1);
    }
    if (b.onPause) return;
    keyboard();
    if (!changePausa && b.onShoot && changeStop()) closeShot();
}

void MyGameLogic::keyboard() {
    auto& b = Balance::get();
    auto& in = Engine::get().input;
    if (b.onShoot) return;
    auto turn = [this](float d) {
        // Ends a spin left by a flick, which would otherwise add to the key's turn.
        if (auto cb = cueBody()) cb->setKinematic(true);
        turnCue(d);
    };
    // Steps per frame, not per second: that is how the keys feel.
    if (in.key(Key::Left)) turn(deltaAngsmall);
    if (in.key(Key::Right)) turn(-deltaAngsmall);
    if (in.key(Key::Up)) turn(5 * deltaAngsmall);
    if (in.key(Key::Down)) turn(-5 * deltaAngsmall);
    // Relies on the keypad codes being consecutive: for d = 5 the sum is Keypad1 + 4. The chosen
    // power stays until another digit is pressed.
    for (int d = 1; d <= 9; ++d)
        if (in.keyDown(static_cast<Key>(static_cast<int>(Key::Keypad1) + d - 1))) shootPower = d;
    if (in.keyDown(Key::Space)) setShoot(static_cast<float>(shootPower));
}

// ---- Pause and leaving ----------------------------------------------------

void MyGameLogic::setGamePausa(bool on) {
    auto& b = Balance::get();
    // A pause is refused while anything still moves, so a shot always plays through without one.
    if (!changeStop()) return;
    if (b.numBlackBall <= 0 || b.numActiveBall <= 0) return;
    auto& e = Engine::get();
    if (on) {
        b.onPause = true;
        e.timeScale = 0;
        show(pauseMenu, true);
        // The buttons are matched to the present settings each time the menu opens.
        setMusic();
        setSound();
    } else {
        b.onPause = false;
        e.timeScale = 1;
        show(pauseMenu, false);
    }
}

void MyGameLogic::setMenu() {
    auto& b = Balance::get();
    // Positions are saved only when the player means to come back, as setContMenu signals through
    // onContinue.
    if (b.onContinue) {
        setSavePos();
        if (b.typeGame == 3) b.typeGameContinue = b.gameType[static_cast<size_t>(b.numLevel)];
    }
    // The pause menu stops time, and the scale has to be 1 again before the menu scene loads.
    Engine::get().timeScale = 1;
    show(myLoading, true);
    Engine::get().loadScene(scenes::kMenu);
}

void MyGameLogic::setContMenu() {
    Balance::get().onContinue = true;
    setMenu();
}

void MyGameLogic::setSavePos() {
    auto& b = Balance::get();
    for (int i = 0; i < 7; ++i) {
        if (auto o = ballArray[static_cast<size_t>(i)]) {
            Vec3 p = o->position();
            // Stored before saveGame is called; a missing ball keeps its earlier entry.
            b.ballArrayPos[static_cast<size_t>(i)] = {p.x, p.y};
        }
    }
    b.saveGame();
}

void MyGameLogic::quitApp() {
    platform::log::info("Quit");
    Engine::get().app.quit();
}

// Only shows the setting on the button; neither this nor setSound changes it.
void MyGameLogic::setMusic() {
    if (musicButton) musicButton->send(Balance::get().isMusic ? "onSound" : "offSound");
}

void MyGameLogic::setSound() {
    if (soundButton) soundButton->send(Balance::get().isSound ? "onSound" : "offSound");
}

void MyGameLogic::showInfo() { send(levelInfo, "showOn"); }

void MyGameLogic::sndLoad() { send(soundMn, "sndLoad"); }
void MyGameLogic::soundAdd() { send(soundMn, "sndMagic"); }
void MyGameLogic::selSoundLuza() { send(soundMn, "sndLuza"); }
void MyGameLogic::setSoundBB() { send(soundMn, "sndBB"); }
void MyGameLogic::sndBall() { send(soundMn, "sndonBall"); }
void MyGameLogic::sndBort() { send(soundMn, "sndonBort"); }

// ---- Cue turning ----------------------------------------------------------

void MyGameLogic::turnCue(float delta) {
    // A positive delta turns the cue the way the Left key does; the sum is not limited or wrapped
    // here.
    if (myCue) myCue->setAngle(myCue->angle() + delta);
}

void MyGameLogic::oneLeft() {
    turnCue(deltaAngsmall);
    holdStill(cueBody());
}

void MyGameLogic::oneRight() {
    turnCue(-deltaAngsmall);
    holdStill(cueBody());
}

// Leaves the cue's body as it is, unlike the one-step turns, which also stop a spin.
void MyGameLogic::setTouchTurn(float delta) { turnCue(delta); }

void MyGameLogic::moveTurn(float speed) {
    if (auto cb = cueBody()) {
        // Torque has no effect on a kinematic body, so the cue is released first. It stays
        // released until a key turn or a one-step turn holds it again.
        cb->setKinematic(false);
        cb->addTorque(Balance::get().koefSpeed * speed);
    }
}
