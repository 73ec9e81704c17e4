#pragma once
// The aim guide, drawn from a copy of the table's physics (ShotForecast) at
// the coming power: the black ball's line along the cue to the first ball,
// cushion or pocket it meets, a ghost ball where it touches, the struck
// white ball's line in the direction the contact really gives it, and the
// black ball's line after the contact, each ending at the first cushion,
// pocket mouth or ball, or where the ball would stop. Every line stays on
// the felt. Where a rule of the level may bend the struck ball (the break's
// scatter, the aim help) its line is faded: the physics alone is shown, and
// the rule may help it. While the ruler is held a tick on the black ball's
// line marks how far it would roll at that power on a free table.
//
// It recomputes only when the aim, the power or a ball changes, so a still
// table stays still.
//
// Its colour: a red guide on Target levels, the white guide and the table
// tint on Double levels, switched when the object starts and at each level
// set-up (message "setColor" from the table controller).
#include <array>

#include "platform/Math.h"
#include "platform/Ops.h"
#include "table/ShotForecast.h"

namespace platform {
class GameObject;
}
struct TouchAiming;

// Where a ball of radius r moving from `from` along the unit vector `dir`
// first touches another ball or a cushion of the felt (half extents).
struct AimContact {
    float distance = 0;   // travel of the moving ball's centre to the contact
    int ball = -1;        // index into the balls given, or -1: a cushion
    platform::Vec2 ghost; // the moving ball's centre at the contact
    platform::Vec2 objectDir;  // the struck ball's first direction (ball contacts)
    platform::Vec2 objectEnd;  // where the struck ball's drawn line stops (the ghost if none)
};
AimContact firstContact(platform::Vec2 from, platform::Vec2 dir, float r, platform::Vec2 feltHalf,
                        const platform::Vec2* balls, int count);

struct AimGuide {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* red = nullptr;
    platform::GameObject* white = nullptr;
    platform::GameObject* tableColor = nullptr;

    // What the guide measures against: the black ball (the guide hangs on
    // the cue, which stands on it), the white balls still on the felt, the
    // cushions and pocket holes, and the pocket targets the aim help seeks.
    platform::GameObject* myCue = nullptr;
    platform::GameObject* blackBall = nullptr;
    std::array<platform::GameObject*, 7> balls{};  // [1..6]
    platform::GameObject* cushions = nullptr;
    std::array<platform::GameObject*, 7> holes{};    // [1..6]
    std::array<platform::GameObject*, 7> targets{};  // [1..6]
    const TouchAiming* touch = nullptr;  // the coming power while the ruler is held
    float ballRadius = 19.5f;
    platform::Vec2 feltHalf{240, 480};

    // The power the guide shows when the ruler is not held: what Space
    // would strike, the last power key's (the table controller's own at
    // its start). A ruler strike does not change it.
    static constexpr float kDefaultPower = 3;
    float restPower = kDefaultPower;
    // A power key: shown from now on (0 keeps the last).
    void choosePower(float p);

    void start();
    void update();
    void setColor();

    AimContact contact;
    ShotForecastResult forecast;
    float power = 0;          // the power of the forecast shown
    bool ruleMayBend = false; // the struck line is faded: a rule may bend it
    float rollTick = -1;      // distance of the power tick from the black ball, <0: none
    platform::Vec2 rollAt;    // where the free-rolling black ball would stop
    bool rollShown = false;   // ... and it stays on the table

    // The pocket the struck ball's forecast ends in (lit), 0: none.
    int litPocket() const;
    // The pocket the black ball's forecast ends in (a scratch), 0: none.
    int scratchPocket() const;
    // Whether a ghost ball is drawn.
    bool ghostShown() const;
    // Where there is no room for one (the black ball against a cushion or a
    // white ball) a grab handle stands on the aim line at a finger's reach:
    // ahead, or on the cue's side when ahead is off the table.
    bool handleShown() const;
    bool handleBehind() const;
    platform::Vec2 handleAt() const;
    // How far along the aim line from the black ball the handle stands (world units).
    static constexpr float kHandleReach = 95;
    // The rings sit just outside the hole, on the pocket's dark rim.
    static constexpr float kRingGap = 5;
    static constexpr float kScratchMarkGap = 48;
    // Where a rule may bend the ball, its line keeps this much of its colour
    // (still reading on the felt) and of its width.
    static constexpr float kBendFade = 0.82f, kBendThin = 0.6f;
    // How far past the felt's edge a line into a pocket's mouth may run.
    static constexpr float kMouthMargin = 30;

    // Draws what the present aim gives now (tests, and the touch part after a turn).
    void refresh();

    static constexpr auto operations = platform::ops(
        "setColor", &AimGuide::setColor);

private:
    void draw(platform::GameObject* group);
    bool mayBend() const;
    // Where the aim help acts more often than not, the forecast plays it on the struck ball.
    static constexpr int kHelpLikely = 50;
    static constexpr float kHelpMinSpeed = 50;  // the balls' own
    static constexpr float kMagnetReach = 75;   // the magnet zone's radius
    bool helpLikely() const;
    bool aimHelpTurn(int ball, platform::Vec2 at, platform::Vec2& v) const;
    platform::Vec2 holeAt(int pocket) const;
    float holeRadius(int pocket) const;
    platform::Vec2 lastFrom_{1e9f, 1e9f};
    float lastAngle_ = 1e9f;
    float lastPower_ = -1;
    int lastCount_ = -1;
    int lastShot_ = -1;
    bool lastHeld_ = false;
    std::array<platform::Vec2, 6> lastBalls_{};
    std::array<int, 2> fullAlphaRed_{-1, -1}, fullAlphaWhite_{-1, -1};  // shade, line
    std::array<float, 2> fullWidthRed_{-1, -1}, fullWidthWhite_{-1, -1};
};
