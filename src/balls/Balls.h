#pragma once
// The game's rules on top of a ball's rigid body: the contact marker (every
// physics step), the break scatter and the aim help (every frame while it
// rolls), the contact sounds, the magnet bend at a pocket, and the capture
// by a pocket hole with its clip and score message. One per ball: 0 is the
// black ball ("BlackBall"), 1 to 6 the white balls.
#include "platform/Ops.h"
#include "platform/Physics.h"
#include "platform/Sequence.h"

namespace art {
struct Clip;
}
namespace platform {
class GameObject;
struct SpriteAnim;
}  // namespace platform
struct Luza;

struct Balls {
    platform::GameObject* gameObject = nullptr;

    int myNumber = 0;
    platform::GameObject* myUIX = nullptr;
    platform::GameObject* myGameLogic = nullptr;
    bool ballOff = false;
    bool firstShoot = false;
    platform::SpriteAnim* animator = nullptr;
    platform::GameObject* lunkaObj = nullptr;
    Luza* luzaObj = nullptr;
    platform::GameObject* animClip = nullptr;
    platform::GameObject* lunkaClip = nullptr;
    platform::RaycastHit hit;
    bool onMagnit = false;
    bool onHelp = false;
    float minSpeed = 50;
    int lunkaCont = 0;
    bool isCenter = false;
    bool isPause = false;
    const art::Clip* SndonBall = nullptr;
    const art::Clip* SndonBort = nullptr;

    // Where a captured ball waits off the table: (-500, 50 x number).
    static constexpr float kParkX = -500;
    static constexpr float kParkStep = 50;

    void start();
    void fixedUpdate();
    void update();
    void onContactBegin(platform::Contact& c);
    void onContactEnd(platform::Contact& c);
    void onTriggerEnter(platform::Collider& other);
    void onTriggerExit(platform::Collider& other);

    void setballOn();
    void setShot();
    void setIsCenter(bool flag);
    void hideOn();
    void clearPause();
    void resetisCenter();

    // The contact sound's volume at speed v (units per second).
    static float contactVolume(float v);

    static constexpr auto operations = platform::ops(
        "setballOn", &Balls::setballOn, "setShot", &Balls::setShot, "setIsCenter", &Balls::setIsCenter, "hideOn",
        &Balls::hideOn, "clearPause", &Balls::clearPause, "resetisCenter", &Balls::resetisCenter);

private:
    platform::Body* body() const;
    float speed() const;
    void aimHelp(platform::Vec2 v);
    platform::Task AfterPlayng(platform::GameObject* clip, int luzaNumber, int ballNumber);
    platform::Task AfterPlayngBlack(platform::GameObject* clip);
    void playClip(platform::GameObject* clip);
};
