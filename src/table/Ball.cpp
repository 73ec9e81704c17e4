/*
 * Steers a rolling ball and settles what follows when it touches something. fixedUpdate gives a
 * white ball a random direction on the first shot, then from the second shot on lets aimHelp try
 * once per leg: onHelp closes the try, and a new contact or setShot opens it again. The trigger
 * callbacks keep the magnet state that aimHelp and onContactEnd read. They also take a captured
 * ball out of play through ballOff, which stays up until setBallOn.
 */
#include "table/Ball.h"

#include "art/Sounds.h"
#include "table/Magnet.h"
#include "table/Pocket.h"
#include "table/PocketHole.h"
#include "table/PocketMagnet.h"
#include "table/ShotOutcome.h"
#include "platform/AudioPan.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SpriteAnim.h"
#include "game/GameRecord.h"

using platform::Vec2;

void Ball::start() {
    // A clip assigned beforehand is kept; only an empty slot gets the default.
    if (!SndOnBall) SndOnBall = &art::sound(art::SoundId::OnBall);
    if (!SndOnCushion) SndOnCushion = &art::sound(art::SoundId::OnCushion);
}

platform::Body* Ball::body() const { return gameObject ? gameObject->get<platform::Body>() : nullptr; }

float Ball::speed() const {
    auto b = body();
    return b ? b->velocity().length() : 0.0f;
}

// Every rule that changes a ball's course runs here, once per physics step,
// never per frame: a shot then rolls the same whatever the frame times, and a
// replay plays back to the same score.
void Ball::fixedUpdate() {
    // Number 0 leaves here, so the black ball gets no scatter, no aim help and no countdown.
    if (myNumber < 1) return;
    auto& bal = GameRecord::get();
    if (speed() > 0) ShotOutcome::whiteBallMoved(bal.level);
    // The countdowns run before aimHelp can start them. A pause of 3 set in this step therefore
    // reads 2 in the next one and clears in the third, in time for that step's aim help.
    if (pauseSteps > 0 && --pauseSteps == 0) isPause = false;
    if (centreSteps > 0 && --centreSteps == 0) isCenter = false;
    auto b = body();
    if (!b) return;
    Vec2 v = b->velocity();
    float s = v.length();
    // Written as a negation so that a NaN speed is turned away along with zero.
    if (!(s > 0)) return;

    // Break scatter: the direction is drawn in the quarter between +x and +y.
    if (bal.level.numShoot == 1 && !firstShoot) {
        int a = platform::random::range(0, 100);
        int c = platform::random::range(0, 100);
        // (0, 0) has no direction: the ball stops (normalized() keeps it zero, not NaN).
        v = Vec2{static_cast<float>(a), static_cast<float>(c)}.normalized() * s;
        // Only the direction changes. With a = 30, c = 40 and speed 200, the unit vector is (0.6,
        // 0.8) and the ball rolls on at (120, 160).
        b->setVelocity(v);
        firstShoot = true;
    }
    // onHelp stops the chance in aimHelp from being drawn again at each step of the same straight
    // run.
    if (bal.level.numShoot < 2 || onHelp) return;
    aimHelp(v);
}

void Ball::aimHelp(Vec2 v) {
    auto& bal = GameRecord::get();
    auto b = body();
    Vec2 pos = gameObject->position().xy();
    hit = platform::raycast(pos, v, platform::kRayUnbounded, gameObject);
    if (hit && hit.object && hit.object->tag == "Target") {
        // The zero test starts the countdown once; without it, each new aim at a target would push
        // the end of isCenter further away.
        if (isCenter && centreSteps == 0) centreSteps = kCentreSteps;
        int r = platform::random::range(0, 100);
        // chance works as a percentage: at 30, draws 0 to 29 help and the rest do not. A centre
        // hit gets help only on levels with onCenter set.
        if (r >= bal.levels.chance[static_cast<size_t>(bal.game.numLevel)] || (isCenter && !bal.levels.onCenter)) {
            platform::log::info("noCance or isCenter");
        } else {
            Vec2 aim = hit.object->position().xy();
            // Inside a magnet zone the aim moves from the target that the ray met to the hole
            // linked to it, if there is one.
            if (onMagnet) {
                if (auto link = hit.object->get<PocketMagnet>(); link && link->myHole)
                    aim = link->myHole->position().xy();
            }
            bool tooFar = bal.settings.isDiff >= 1 && platform::distance(pos, aim) > 300.0f;
            float s = v.length();
            if (!tooFar && s > minSpeed && !isPause) {
                b->setVelocity((aim - pos).normalized() * s);
                if (bal.levels.setHelpPause) {
                    isPause = true;
                    pauseSteps = kPauseSteps;
                }
            }
        }
    }
    // Set whether or not help was given, so a leg that missed or lost its draw is not tried again.
    // The flag below belongs to the shared record, not to this ball's own firstShoot.
    onHelp = true;
    bal.level.firstShoot = true;
}

float Ball::contactVolume(float v) {
    // The slope nearly meets both limits: 30 gives 0.099 and 300 gives 0.99, while 150 gives about
    // 0.5.
    if (v < 30) return 0.1f;
    if (v > 300) return 1.0f;
    return v * 0.0033f;
}

void Ball::onContactBegin(platform::Contact& c) {
    if (!c.other || c.other->destroyed() || ballOff) return;
    // Comes before the sound checks, so a muted game gets the same aim help as one with sound.
    onHelp = false;
    if (!GameRecord::get().settings.isSound) return;
    auto src = gameObject->get<platform::AudioSource>();
    if (!src) return;
    src->setVolume(contactVolume(speed()));
    const art::Clip* clip = c.other->tag == "Stol" ? SndOnCushion : SndOnBall;
    if (clip) src->playOneShot(*clip, platform::panAcross(gameObject->position().x, tableHalfWidth));
}

void Ball::onContactEnd(platform::Contact& c) {
    if (ballOff || !c.other || c.other->destroyed() || c.other->tag != "Stol") return;
    if (!onMagnet || !holeClip || gameObject->name == "BlackBall") return;
    auto b = body();
    if (!b) return;
    Vec2 v = b->velocity();
    Vec2 d = holeClip->position().xy() - gameObject->position().xy();
    // Leaves count even while the pull is refused. If the ball is too slow on the fourth, the
    // fifth can still pull; after a pull, four more are needed.
    ++magnetSteps;
    if (magnet::pulls(magnetSteps, GameRecord::get().level.numShoot, v.length(), minSpeed)) {
        platform::log::info("Magnit");
        b->setVelocity(magnet::bend(v, d));
        magnetSteps = 0;
    }
}

void Ball::playClip(platform::GameObject* clip) {
    animClip = clip;
    // Cleared first, so that with no clip the waiting task ends at once instead of following an
    // earlier clip's animator.
    animator = nullptr;
    if (!clip) return;
    clip->setActive(true);
    animator = clip->get<platform::SpriteAnim>();
    if (animator) animator->play();
}

void Ball::onTriggerEnter(platform::Collider& other) {
    if (ballOff || !other.gameObject || other.gameObject->destroyed()) return;
    auto& bal = GameRecord::get();
    platform::GameObject* o = other.gameObject;
    if (o->tag == "Lunka") {
        // Parks the ball before anything else, so from here on places must come from the hole
        // object, not from the ball.
        hideOn();
        holeObj = o;
        auto hole = o->get<PocketHole>();
        pocketObj = hole && hole->getPocket() ? hole->getPocket()->get<Pocket>() : nullptr;
        // A hole without a pocket counts as number 0 and plays no clip, but the ball is still
        // captured.
        int pocketNumber = pocketObj ? pocketObj->myNumber : 0;
        if (myNumber != 0) {
            playClip(pocketObj ? pocketObj->myWhite : nullptr);
            ShotOutcome::whiteBallFell(bal.level);
            bal.holds.onEffectScore = true;
            if (myGameLogic) {
                myGameLogic->send("soundPlace", o->position().x);
                myGameLogic->send("playPocketSound");
            }
            // From now on contacts and new triggers are ignored, so one fall cannot be scored
            // twice.
            ballOff = true;
            // Scored in the physics step that captured it, not when its clip
            // ends: the score of a shot then never hangs on frame times.
            if (scoreDisplay) scoreDisplay->send("setScore", pocketNumber);
            platform::startSequence(*gameObject, AfterPlaying(animClip));
        } else {
            playClip(pocketObj ? pocketObj->myBlack : nullptr);
            ballOff = true;
            if (shotOutcome) shotOutcome->blackBallFell(bal.game);
            if (myGameLogic) {
                myGameLogic->send("starOff");
                myGameLogic->send("soundPlace", o->position().x);
                myGameLogic->send("playPocketSound");
                myGameLogic->send("playBlackBallSound");
            }
            platform::startSequence(*gameObject, AfterPlayingBlack(animClip));
        }
    } else if (o->tag == "Magnit") {
        onMagnet = true;
        auto link = o->get<PocketMagnet>();
        // May be null: onContactEnd then bends nothing, though onMagnet still affects aimHelp.
        holeClip = link ? link->getPocketHole() : nullptr;
    }
}

// Has no ballOff test, so a captured ball can still drop its magnet state.
void Ball::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject || other.gameObject->tag != "Magnit") return;
    holeClip = nullptr;
    onMagnet = false;
    magnetSteps = 0;
}

platform::Task Ball::AfterPlaying(platform::GameObject* clip) {
    while (animator && animator->isPlaying()) co_await platform::nextFrame();
    if (clip) clip->setActive(false);
}

platform::Task Ball::AfterPlayingBlack(platform::GameObject* clip) {
    while (animator && animator->isPlaying()) co_await platform::nextFrame();
    if (clip) clip->setActive(false);
}

// Undoes what a capture switched off and allows a new break scatter. The ball is not moved, so the
// caller must place it.
void Ball::setBallOn() {
    ballOff = false;
    firstShoot = false;
    if (auto b = body()) b->setKinematic(false);
}

void Ball::setShot() { onHelp = false; }
// Changes the mark only; resetIsCenter also ends a running countdown.
void Ball::setIsCenter(bool flag) { isCenter = flag; }

void Ball::hideOn() {
    auto b = body();
    if (b) {
        b->setKinematic(true);
        b->setVelocity({});
        b->setAngularVelocity(0);
    }
    // Ball 3 waits at (-500, 150) and the black ball at (-500, 0), so no two share a spot.
    gameObject->setPosition(platform::Vec3{kParkX, kParkStep * static_cast<float>(myNumber), 0});
}

// Flag and counter go together; a counter left running would clear a pause set later.
void Ball::clearPause() {
    isPause = false;
    pauseSteps = 0;
}
void Ball::resetIsCenter() {
    isCenter = false;
    centreSteps = 0;
}
