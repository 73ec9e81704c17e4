/*
 * Steers, sounds and captures one ball by reacting to physics callbacks and polling its body's
 * velocity. The path of a shot runs through shared flags: update tries the aim help once and sets
 * onHelp, and a new contact or setShot clears it for another try. Magnet triggers set onMagnit and
 * lunkaClip, which both the aim help and onContactEnd read. A hole trigger parks the ball, sets
 * ballOff so that further contacts and triggers are ignored, and starts a sequence that waits for
 * the pocket's clip; setballOn brings the ball back into play.
 */
#include "balls/Balls.h"

#include "art/Sounds.h"
#include "balls/Luza.h"
#include "balls/Lunka.h"
#include "balls/LunkaMag.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SpriteAnim.h"
#include "state/Balance.h"

using platform::Vec2;

void Balls::start() {
    if (!SndonBall) SndonBall = &art::sound(art::SoundId::OnBall);
    if (!SndonBort) SndonBort = &art::sound(art::SoundId::OnBort);
}

platform::Body* Balls::body() const { return gameObject ? gameObject->get<platform::Body>() : nullptr; }

float Balls::speed() const {
    auto b = body();
    return b ? b->velocity().length() : 0.0f;
}

// The first moving white ball lifts the marker, for instance from 0 to 10; being positive, it is
// then not raised again by later steps or other balls.
void Balls::fixedUpdate() {
    if (myNumber < 1) return;
    auto& bal = Balance::get();
    if (speed() > 0 && bal.numBlackBallContact <= 0) bal.numBlackBallContact += 10;
}

void Balls::update() {
    if (myNumber < 1) return;
    auto b = body();
    if (!b) return;
    Vec2 v = b->velocity();
    float s = v.length();
    // Written as a negation so that a NaN speed is turned away as well as zero.
    if (!(s > 0)) return;
    auto& bal = Balance::get();

    // Break scatter: the direction is drawn in the quarter between +x and +y.
    if (bal.numShoot == 1 && !firstShoot) {
        int a = platform::random::range(0, 100);
        int c = platform::random::range(0, 100);
        // (0, 0) has no direction: the ball stops (normalized() keeps it zero, not NaN).
        v = Vec2{static_cast<float>(a), static_cast<float>(c)}.normalized() * s;
        // Only the direction is new: a draw of (30, 40) at speed 200 gives (120, 160).
        b->setVelocity(v);
        firstShoot = true;
    }
    // Help starts with the second shot; onHelp keeps it to one try per stretch between contacts.
    if (bal.numShoot < 2 || onHelp) return;
    aimHelp(v);
}

// Looks along the ball's path for a "Target" and, if the draw allows, turns the ball straight at
// it without changing its speed.
void Balls::aimHelp(Vec2 v) {
    auto& bal = Balance::get();
    auto b = body();
    Vec2 pos = gameObject->position().xy();
    hit = platform::raycast(pos, v, platform::kRayUnbounded, gameObject);
    if (hit && hit.object && hit.object->tag == "Target") {
        // The centre mark is dropped 0.4 s later, not now, so it still counts in the test below.
        if (isCenter) platform::invoke(*this, "resetisCenter", 0.4f);
        int r = platform::random::range(0, 100);
        // With a chance of 70, draws 0 to 69 help and 70 or more do not. A centre mark refuses
        // help whatever the draw, unless onCenter allows it.
        if (r >= bal.chance[static_cast<size_t>(bal.numLevel)] || (isCenter && !bal.onCenter)) {
            platform::log::info("noCance or isCenter");
        } else {
            Vec2 aim = hit.object->position().xy();
            // Inside a magnet zone the aim moves from the target to the hole it is linked to, if
            // there is one.
            if (onMagnit) {
                if (auto link = hit.object->get<LunkaMag>(); link && link->myLunka) aim = link->myLunka->position().xy();
            }
            // Difficulty 0 has no distance limit; above it, exactly 300 still gets help.
            bool tooFar = bal.isDiff >= 1 && platform::distance(pos, aim) > 300.0f;
            float s = v.length();
            if (!tooFar && s > minSpeed && !isPause) {
                b->setVelocity((aim - pos).normalized() * s);
                if (bal.setHelpPause) {
                    // Blocks another turn for 0.05 s, until clearPause runs.
                    isPause = true;
                    platform::invoke(*this, "clearPause", 0.05f);
                }
            }
        }
    }
    // Set even when nothing was hit or help was refused, so a failed draw is not repeated every
    // frame.
    onHelp = true;
    bal.firstShoot = true;
}

// Between the limits the volume grows with speed: 100 gives 0.33 and 300 gives 0.99, close to the
// full 1.0 above it.
float Balls::contactVolume(float v) {
    if (v < 30) return 0.1f;
    if (v > 300) return 1.0f;
    return v * 0.0033f;
}

void Balls::onContactBegin(platform::Contact& c) {
    if (!c.other || c.other->destroyed() || ballOff) return;
    // Comes before the sound checks, so the aim help is renewed with sound off too.
    onHelp = false;
    if (!Balance::get().isSound) return;
    auto src = gameObject->get<platform::AudioSource>();
    if (!src) return;
    src->setVolume(contactVolume(speed()));
    const art::Clip* clip = c.other->tag == "Stol" ? SndonBort : SndonBall;
    if (clip) src->playOneShot(*clip);
}

void Balls::onContactEnd(platform::Contact& c) {
    if (ballOff || !c.other || c.other->destroyed() || c.other->tag != "Stol") return;
    if (!onMagnit || !lunkaClip || gameObject->name == "BlackBall") return;
    auto b = body();
    if (!b) return;
    Vec2 v = b->velocity();
    Vec2 d = lunkaClip->position().xy() - gameObject->position().xy();
    // The pull towards the hole counts twice.
    Vec2 w = v.normalized() + d.normalized() + d.normalized();
    // Counts "Stol" contacts ended inside the magnet zone. From the fourth on, the first one that
    // is also fast enough and past the first shot bends the path and restarts the count.
    ++lunkaCont;
    float s = v.length();
    if (lunkaCont >= 4 && Balance::get().numShoot >= 2 && s > minSpeed) {
        platform::log::info("Magnit");
        // Moving along +x at 100 with the hole towards +y, w is (1, 2) and the new velocity about
        // (45, 89).
        b->setVelocity(w.normalized() * s);
        lunkaCont = 0;
    }
}

void Balls::playClip(platform::GameObject* clip) {
    animClip = clip;
    // Cleared first, so that without a clip the waiting sequence ends at once instead of watching
    // an old animation.
    animator = nullptr;
    if (!clip) return;
    clip->setActive(true);
    animator = clip->get<platform::SpriteAnim>();
    if (animator) animator->play();
}

void Balls::onTriggerEnter(platform::Collider& other) {
    if (ballOff || !other.gameObject || other.gameObject->destroyed()) return;
    auto& bal = Balance::get();
    platform::GameObject* o = other.gameObject;
    if (o->tag == "Lunka") {
        hideOn();
        lunkaObj = o;
        auto hole = o->get<Lunka>();
        luzaObj = hole && hole->getLuza() ? hole->getLuza()->get<Luza>() : nullptr;
        int luzaNumber = luzaObj ? luzaObj->myNumber : 0;
        if (myNumber != 0) {
            playClip(luzaObj ? luzaObj->myWhite : nullptr);
            bal.numActiveBall -= 1;
            bal.numDoubleShoot += 1;
            bal.onEffectScore = true;
            if (myGameLogic) myGameLogic->send("selSoundLuza");
            ballOff = true;
            if (bal.numBlackBallContact <= 0) bal.numBlackBallContact += 10;
            // The pocket number is passed by value and the score is sent only after the clip ends;
            // a hole without a pocket gives 0.
            platform::startSequence(*gameObject, AfterPlayng(animClip, luzaNumber, myNumber));
        } else {
            playClip(luzaObj ? luzaObj->myBlack : nullptr);
            ballOff = true;
            bal.numBlackBall -= 1;
            if (myGameLogic) {
                myGameLogic->send("starOff");
                myGameLogic->send("selSoundLuza");
                myGameLogic->send("setSoundBB");
            }
            platform::startSequence(*gameObject, AfterPlayngBlack(animClip));
        }
    } else if (o->tag == "Magnit") {
        onMagnit = true;
        auto link = o->get<LunkaMag>();
        lunkaClip = link ? link->getLunka() : nullptr;
    }
}

void Balls::onTriggerExit(platform::Collider& other) {
    if (!other.gameObject || other.gameObject->tag != "Magnit") return;
    lunkaClip = nullptr;
    onMagnit = false;
    lunkaCont = 0;
}

platform::Task Balls::AfterPlayng(platform::GameObject* clip, int luzaNumber, int ballNumber) {
    while (animator && animator->isPlaying()) co_await platform::nextFrame();
    if (clip) clip->setActive(false);
    if (ballNumber != 0 && myUIX) myUIX->send("setScore", luzaNumber);
}

platform::Task Balls::AfterPlayngBlack(platform::GameObject* clip) {
    while (animator && animator->isPlaying()) co_await platform::nextFrame();
    if (clip) clip->setActive(false);
}

// Undoes the capture except for the position, which stays parked until something moves the ball.
// Clearing firstShoot allows a new break scatter.
void Balls::setballOn() {
    ballOff = false;
    firstShoot = false;
    if (auto b = body()) b->setKinematic(false);
}

void Balls::setShot() { onHelp = false; }
void Balls::setIsCenter(bool flag) { isCenter = flag; }

void Balls::hideOn() {
    auto b = body();
    if (b) {
        b->setKinematic(true);
        b->setVelocity({});
        b->setAngularVelocity(0);
    }
    // Each number gets its own spot: ball 3 waits at (-500, 150), the black ball at (-500, 0).
    gameObject->setPosition(platform::Vec3{kParkX, kParkStep * static_cast<float>(myNumber), 0});
}

void Balls::clearPause() { isPause = false; }
void Balls::resetisCenter() { isCenter = false; }
