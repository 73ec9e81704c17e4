#pragma once
// The game's rules on top of a ball's rigid body: it tells the shot's outcome
// when it moves or falls (every physics step), the break scatter and the aim help (every physics step while
// it rolls), the contact sounds, the magnet bend at a pocket, and the capture
// by a pocket hole with its score message (at once) and clip. One per ball: 0 is the
// black ball ("BlackBall"), 1 to 6 the white balls.
#include "platform/AudioClip.h"
#include "platform/Ops.h"
#include "platform/Physics.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
struct SpriteAnim;
}  // namespace platform
struct Pocket;
struct ShotOutcome;

struct Ball {
    platform::GameObject* gameObject = nullptr;

    int myNumber = 0;
    platform::GameObject* scoreDisplay = nullptr;
    platform::GameObject* myGameLogic = nullptr;
    ShotOutcome* shotOutcome = nullptr;  // the controller's: told what this ball does in a shot
    bool ballOff = false;
    bool firstShoot = false;
    platform::SpriteAnim* animator = nullptr;
    platform::GameObject* holeObj = nullptr;
    Pocket* pocketObj = nullptr;
    platform::GameObject* animClip = nullptr;
    platform::GameObject* holeClip = nullptr;
    platform::RaycastHit hit;
    bool onMagnet = false;
    bool onHelp = false;
    float minSpeed = 50;
    int magnetSteps = 0;
    bool isCenter = false;
    bool isPause = false;
    // Steps until isPause and isCenter clear: 0.05 s and 0.4 s of 1/60 s steps,
    // counted in steps so that frame times never change a shot.
    static constexpr int kPauseSteps = 3;
    static constexpr int kCentreSteps = 24;
    int pauseSteps = 0;
    int centreSteps = 0;
    const platform::AudioClip* SndOnBall = nullptr;
    const platform::AudioClip* SndOnCushion = nullptr;
    // The contact sounds are panned to where on the table they happen.
    float tableHalfWidth = 240;

    // Where a captured ball waits off the table: (-500, 50 x number).
    static constexpr float kParkX = -500;
    static constexpr float kParkStep = 50;

    void start();
    void fixedUpdate();
    void onContactBegin(platform::Contact& c);
    void onContactEnd(platform::Contact& c);
    void onTriggerEnter(platform::Collider& other);
    void onTriggerExit(platform::Collider& other);

    void setBallOn();
    void setShot();
    void setIsCenter(bool flag);
    void hideOn();
    void clearPause();
    void resetIsCenter();

    // The contact sound's volume at speed v (units per second).
    static float contactVolume(float v);

    static constexpr auto operations = platform::ops(
        "setBallOn", &Ball::setBallOn,
        "setIsCenter", &Ball::setIsCenter);

private:
    platform::Body* body() const;
    float speed() const;
    void aimHelp(platform::Vec2 v);
    platform::Task AfterPlaying(platform::GameObject* clip);
    platform::Task AfterPlayingBlack(platform::GameObject* clip);
    void playClip(platform::GameObject* clip);
};
