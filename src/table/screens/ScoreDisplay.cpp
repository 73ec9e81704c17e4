/*
 * Books the points of each pocketed ball and draws the results: points over the pocket, the
 * climbing total, the two counters and the star. The figures live in the shared GameRecord; the
 * copies here, myXbonus and numBlackBall, hold what was last shown, so setEffect can tell a rise
 * from a fall. setScore writes score and multiplier and sets the randomStar flag, which
 * placeRandomStar later consumes to draw a new pocket. Requests for a star carry rising tickets,
 * so the delayed call and a strike never place the same one twice. start must run first, as it
 * caches the counter texts.
 */
#include "table/screens/ScoreDisplay.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SpriteAnim.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/Scoring.h"
#include "game/GeneralText.h"
#include "game/ScoreText.h"

using platform::GameObject;

namespace {

bool shown(const GameObject* o) { return o && o->activeSelf(); }

// Takes null, and an object without an animation is left as it is, so callers pass optional scene
// parts straight in.
void playDefault(GameObject* o) {
    if (!o) return;
    if (auto a = o->get<platform::SpriteAnim>()) a->play();
}

bool validPocket(int n) { return n >= 1 && n <= 6; }

// The canvas centre of a part over `centre` moved just enough to show all of
// it inside the window: a corner pocket of a narrow window is near its edge.
platform::Vec2 insideWindow(const GameObject& o, platform::Vec2 centre) {
    auto r = o.get<platform::Rect>();
    if (!r) return centre;
    platform::Vec2 half = platform::view::canvasHalfExtent();
    auto keep = [](float c, float size, float room) {
        // With a half window of 300 and a part 200 wide the limit is 300 - 100 - 12 = 188, so a
        // centre at 258 moves to 188. A part wider than the window gets limit 0 and is centred;
        // the floor of 0 also keeps the clamp's bounds in order.
        float limit = std::max(0.0f, room - size * 0.5f - ScoreDisplay::kEdgeMargin);
        return std::clamp(c, -limit, limit);
    };
    return {keep(centre.x, r->width, half.x), keep(centre.y, r->height, half.y)};
}

}  // namespace

void ScoreDisplay::start() {
    auto& b = GameRecord::get();
    b.setLanguage(b.settings.isLang);
    xBonusText = xBonus ? xBonus->get<platform::Text>() : nullptr;
    xBBallText = xBBall ? xBBall->get<platform::Text>() : nullptr;
    myXbonus = b.game.xBonus;
    numBlackBall = b.game.numBlackBall;
    if (bbText)
        if (auto t = bbText->get<platform::Text>()) t->text = generalText(text::BlackBalls);
    for (int i = 1; i <= 6; ++i)
        if (textScore[i])
            if (auto t = textScore[i]->get<platform::Text>()) t->color.a = 0;
    // The bar starts at the game's present score instead of climbing to it, and the update below
    // writes it at once because writtenScore_ is still -1 on a first start.
    shownScore = static_cast<float>(b.game.myScore);
    lostPulse = 0;
    lossToShow_ = false;
    update();
}

void ScoreDisplay::update() {
    auto& b = GameRecord::get();
    float dt = platform::Engine::get().deltaTime();
    float target = static_cast<float>(b.game.myScore);
    if (shownScore != target) {
        // The speed is three times the gap, but at least kCountRate: a gap of 1000 climbs at 3000
        // points a second, 60 in a frame of 0.02 s. Below a gap of about 133 the fixed 400 takes
        // over, so the climb reaches its target instead of creeping towards it.
        float step = std::max(kCountRate, std::abs(target - shownScore) * 3) * dt;
        shownScore =
            target > shownScore ? std::min(target, shownScore + step) : target;  // a new game starts at 0 at once
        // Without elapsed time the step is 0 and the figure would hang, so it jumps to the target.
        if (dt <= 0) shownScore = target;
    }
    // Written only when the shown figure moves: a steady frame changes nothing.
    if (int shown = static_cast<int>(shownScore); scoreValue && shown != writtenScore_) {
        writtenScore_ = shown;
        if (auto t = scoreValue->get<platform::Text>()) t->text = scoreText(shown);
    }
    if (lostPulse > 0 && xBBall) {
        lostPulse = std::max(0.0f, lostPulse - dt);
        float phase = (kPulseTime - lostPulse) / kPulseTime;  // 0 .. 1: three beats
        // Squaring the sine makes all three half waves positive. With 0.6 s left the phase is 0.5,
        // the sine is -1 and the scale is 1.35, the top of the middle beat.
        float beat = std::sin(phase * 3 * 3.14159265f);
        xBBall->setLocalScale(1 + 0.35f * beat * beat);
        if (xBBallText)
            xBBallText->color = lostPulse > 0 ? platform::Color{255, 92, 80, 255} : platform::Color{246, 240, 226, 255};
        if (lostPulse == 0) xBBall->setLocalScale(1.0f);
    }
}

void ScoreDisplay::refreshCounters() {
    // The effect starts a tenth of a second before the figures change. setEffect compares the
    // record with its own copies, not with the texts, so the two steps do not depend on each
    // other.
    platform::invoke(*this, "setEffect", 0.3f);
    platform::invoke(*this, "setCounterTexts", 0.4f);
}

void ScoreDisplay::setCounterTexts() {
    auto& b = GameRecord::get();
    if (bonusText)
        if (auto t = bonusText->get<platform::Text>()) t->text = generalText(text::Bonus);
    if (xBonusText) xBonusText->text = " x " + std::to_string(b.game.xBonus);
    if (xBBallText) xBBallText->text = " x " + std::to_string(b.game.numBlackBall);
}

void ScoreDisplay::refreshBlackBalls() {
    auto& b = GameRecord::get();
    // Only a gain: a loss keeps its red beat for the next level's refresh.
    if (numBlackBall >= b.game.numBlackBall) return;
    if (xBBallText) xBBallText->text = " x " + std::to_string(b.game.numBlackBall);
    placeAtAnchor(myEffect_3, "myEffPos_02");
    // Bringing the copy up to date here keeps a later setEffect from playing the same gain again.
    numBlackBall = b.game.numBlackBall;
}

void ScoreDisplay::refreshMultiplier() {
    if (xBonusText) xBonusText->text = " x " + std::to_string(GameRecord::get().game.xBonus);
}

// Without the anchor in the scene the effect still plays, at the place it already has.
void ScoreDisplay::placeAtAnchor(GameObject* effect, const char* anchor) {
    if (!effect) return;
    if (auto a = gameObject->scene().find(anchor)) {
        // The anchor is a canvas element; the effect lives in the world.
        platform::Vec2 w = platform::view::canvasToWorld(a->position().xy());
        effect->setPosition(platform::Vec3{w.x, w.y, 25});
    }
    effect->setActive(true);
    playDefault(effect);
    animator = effect->get<platform::SpriteAnim>();
}

void ScoreDisplay::setEffect() {
    auto& b = GameRecord::get();
    if (myXbonus != b.game.xBonus) {
        if (myXbonus < b.game.xBonus) {
            placeAtAnchor(myEffect_1, "myEffPos_01");
            if (effects) effects->send("sndBonus");
        }
        // The copy follows a fall too, without an effect, so the next rise is measured from the
        // lower value.
        myXbonus = b.game.xBonus;
    }
    // The flag decides before the counts do: a ball lost and another gained between two refreshes
    // can leave the count unchanged, and the loss still shows.
    if (lossToShow_) {
        // A lost black ball beats its counter red; the controller has just
        // played the black ball's sound for the foul or the pocket.
        placeAtAnchor(myEffect_2, "myEffPos_02");
        lostPulse = kPulseTime;
        lossToShow_ = false;
    } else if (numBlackBall < b.game.numBlackBall) {
        placeAtAnchor(myEffect_3, "myEffPos_02");
    }
    numBlackBall = b.game.numBlackBall;
}

void ScoreDisplay::blackBallLost() { lossToShow_ = true; }

// Scores one ball and starts its text and effect. Which branch applies depends on the level type,
// on starOn and on whether the star is visible over this pocket. The multiplier is raised only
// after the points are booked, so a star hit at x 2 counts with 2 and leaves 3 for the next, up to
// the level's maxBonus.
void ScoreDisplay::setScore(int numPocket) {
    if (!validPocket(numPocket)) return;
    auto& b = GameRecord::get();
    int level = std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.priceBall.size()) - 1);
    int price = b.levels.priceBall[level];
    GameObject* textObj = textScore[numPocket];
    platform::Text* text = textObj ? textObj->get<platform::Text>() : nullptr;
    if (text) text->color.a = 255;
    if (textObj) textObj->setLocalScale(platform::Vec3{0, 0, 0});
    auto say = [&](const std::string& s) {
        if (text) text->text = s;
    };
    auto add = [&](bool multiplied) {
        int points = scoring::capturePoints(price, b.game.xBonus, multiplied);
        scoring::addPoints(b.game.myScore, points);
        scoring::addPoints(b.game.myScoreStat, points);
    };
    const std::string plain = "+" + std::to_string(price);
    const std::string multiplied = plain + " x " + std::to_string(b.game.xBonus);

    bool tail = false;
    // These levels multiply every ball and leave tail false, so neither the multiplier nor the
    // star changes here.
    if (b.levels.gameType[level] == levelTables::bonusDouble) {
        say(multiplied);
        add(true);
    } else if (starOn || (shown(star) && numPocket != b.game.starPocket)) {
        say(plain);
        add(false);
    } else if (shown(star)) {  // the star is hit
        star->setActive(false);
        say(multiplied);
        add(true);
        tail = true;
    } else if (b.game.starPocket != 0) {
        // Hit in an earlier shot, successor not drawn yet: this ball scores nothing.
    } else {
        say(plain);
        add(true);
        tail = true;
    }
    if (tail) {
        b.game.xBonus = std::min(b.game.xBonus + 1, b.levels.maxBonus[level]);
        b.game.randomStar = true;
        // Outside a shot the star is asked for here and appears 3.5 s later, counting randomStar's
        // own half second. During a shot nothing is scheduled from this place.
        if (!b.holds.onShoot) platform::invoke(*this, "randomStar", 3.0f);
        // Remembered so that placeRandomStar does not put the next star over the pocket just
        // scored in.
        starTMP = numPocket;
        // Until clearStar or the end of the star's effect resets this, further balls score plain
        // points, except on the doubling levels.
        starOn = true;
    }

    GameObject* effect = effectScore[numPocket];
    if (textObj && effect)
        textObj->setPosition(insideWindow(*textObj, platform::view::worldToCanvas(effect->position().xy())));
    playDefault(effect);
    if (textObj) {
        platform::tween::scale(*textObj, platform::Vec3{1, 1, 1}, 1.2f, platform::Ease::OutBounce, 0.5f);
        platform::startSequence(*gameObject, fadeText(textObj));
    }
    scoreOn = true;
}

// The wait outlasts the pop to full size. Then alpha drops by 15 a frame, from 255 to 0 in 17
// frames, and the scale returns to zero.
platform::Task ScoreDisplay::fadeText(GameObject* textObj) {
    co_await platform::seconds(3.0f);
    auto text = textObj->get<platform::Text>();
    while (text && text->color.a > 0) {
        text->color.a = static_cast<std::uint8_t>(std::max(0, text->color.a - 15));
        co_await platform::nextFrame();
    }
    textObj->setLocalScale(platform::Vec3{0, 0, 0});
}

// If ticket 1 is placed early by a strike, starPlaced_ is already 1 when its delayed call arrives,
// and that call does nothing.
void ScoreDisplay::randomStar() { platform::invoke(*this, "placeStarDue", 0.5f, ++starAsked_); }

void ScoreDisplay::placeStarDue(int ticket) {
    if (ticket <= starPlaced_) return;  // a strike placed it already
    starPlaced_ = ticket;
    placeRandomStar();
}

void ScoreDisplay::placeDueStars() {
    while (starPlaced_ < starAsked_) {
        ++starPlaced_;
        placeRandomStar();
    }
    // Counted after the loop, so star effects begun in it hold the earlier number and leave starOn
    // alone when they end.
    ++strikes_;
}

// Does one of two things on target levels: with the randomStar flag set it draws a new pocket,
// otherwise it ages the visible star by one frame.
void ScoreDisplay::placeRandomStar() {
    auto& b = GameRecord::get();
    int level = std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.gameType.size()) - 1);
    if (b.levels.gameType[level] != levelTables::bonusTarget) return;
    if (b.game.randomStar) {
        int k;
        // At most two pockets are barred, the last one that raised the multiplier and the last one
        // drawn, so the loop can always find another.
        do {
            k = platform::random::range(1, 7);
        } while (k == starTMP || k == starTMPLast);
        starTMPLast = k;
        b.game.starPocket = k;
        if (GameObject* at = effectScore[k]) {
            platform::Vec3 p = at->position();
            if (star) star->setPosition(p);
            if (myEffect_5) myEffect_5->setPosition(p);
        }
        b.game.starCont = 0;
        if (star) {
            if (auto a = star->get<platform::SpriteAnim>()) a->showFrame(0);
            star->setActive(true);
        }
        if (myEffect_5) {
            auto player = myEffect_5->get<platform::SpriteAnim>();
            // Must start before the sequence below, which ends as soon as it finds the animation
            // not playing.
            if (player) player->play();
            myEffect_5->setActive(true);
            if (player) platform::startSequence(*gameObject, AfterPlayingEffect(player, strikes_));
        }
        // The request is used up; the next call ages this star instead of drawing again.
        b.game.randomStar = false;
    } else if (shown(star)) {
        // Four calls show frames 1 to 4; the fifth sends starOff to the controller instead.
        b.game.starCont += 1;
        if (b.game.starCont > 4) {
            if (gameLogic) gameLogic->send("starOff");
        } else if (auto a = star->get<platform::SpriteAnim>()) {
            a->showFrame(b.game.starCont);
        }
    }
}

platform::Task ScoreDisplay::AfterPlayingEffect(platform::SpriteAnim* player, int strikesAtStart) {
    while (player->isPlaying()) co_await platform::nextFrame();
    if (myEffect_5) myEffect_5->setActive(false);
    // Under a shot struck since, the star hit of that shot stands: clearing
    // it at a frame's time would make the shot's score hang on frame times.
    if (strikes_ == strikesAtStart) starOn = false;
}

void ScoreDisplay::clearStar() { starOn = false; }

// Restores the star's place and frame from the record. It does not make the star visible, and
// pocket 0, no star drawn, leaves it untouched.
void ScoreDisplay::placeStar() {
    auto& b = GameRecord::get();
    if (!star || !validPocket(b.game.starPocket)) return;
    if (GameObject* at = effectScore[b.game.starPocket]) star->setPosition(at->position());
    if (auto a = star->get<platform::SpriteAnim>()) a->showFrame(b.game.starCont);
}

// Waits for the pocket effects only, not for the fading texts. True comes once per scoring:
// scoreOn falls with it, and later calls return false until setScore runs again.
bool ScoreDisplay::onAnimate() {
    if (!scoreOn) return false;
    for (int i = 1; i <= 6; ++i)
        if (effectScore[i])
            if (auto a = effectScore[i]->get<platform::SpriteAnim>(); a && a->isPlaying()) return false;
    GameRecord::get().holds.onEffectScore = false;
    scoreOn = false;
    return true;
}
