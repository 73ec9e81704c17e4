#pragma once
// What a strike would do, asked of a copy of the table's physics before it
// is played (the aim guide's lines and the benchmark of the pockets): the
// black ball to the first thing it meets, the white ball it strikes with
// the direction the contact really gives it, and the black ball after the
// contact, each up to the first cushion, pocket hole or ball it meets, or
// where it comes to rest; in a pocket's mouth, on past the jaws. The balls'
// rules (the break scatter, the aim help, the magnet bend) are not played
// here, except a turn of the struck ball that the table gives.
#include <array>
#include <functional>

#include "platform/Math.h"

namespace platform {
class GameObject;
}

struct ShotTable {
    platform::GameObject* blackBall = nullptr;
    std::array<platform::GameObject*, 7> balls{};  // [1..6]; balls off the felt are left out
    platform::GameObject* cushions = nullptr;      // their group; copied as they stand in a shot
    std::array<platform::GameObject*, 7> holes{};  // [1..6] pocket holes
    platform::Vec2 feltHalf{240, 480};
    // A rule that may turn the struck ball at its first motion after the
    // strike and after each touch (the aim help): given its place and
    // velocity, true with the velocity it turns it to. None: physics alone.
    std::function<bool(int ball, platform::Vec2 at, platform::Vec2& velocity)> turn;
};

// A ball that meets a jaw or a cushion in a pocket's mouth is followed on
// until it drops (Pocket, `rattle` set) or comes out of the mouth, stops
// there or meets a ball (Jaw: `to` is where it first met the jaw).
struct ShotLine {
    enum class End { None, Ball, Cushion, Pocket, Rest, Jaw };
    End end = End::None;
    int ball = -1;    // End::Ball: the ball met (0 the black ball)
    int pocket = 0;   // End::Pocket: the pocket number; End::Jaw: the pocket whose mouth
    bool rattle = false;  // End::Pocket: it met a jaw on the way in
    platform::Vec2 from, to;
    platform::Vec2 dir;  // unit: the first direction
    bool valid() const { return end != End::None; }
};

struct ShotForecastResult {
    ShotLine black;       // the black ball from the strike
    int struck = -1;      // the white ball it meets first, if any
    ShotLine object;      // that ball's line
    ShotLine blackAfter;  // the black ball after the contact
};

// The strike of `power` along the unit `dir`, as the table controller gives
// it (a one-step force of power x valPower). Steps at most maxSeconds.
ShotForecastResult forecastShot(const ShotTable& t, platform::Vec2 dir, float power, float maxSeconds = 8);

// How far the black ball rolls from rest on a free table after that strike.
float freeRollDistance(const platform::GameObject& blackBall, float power);

// Where the black ball alone would come to rest after that strike along the
// unit `dir`, off the table's cushions (no other ball); false when it would
// drop into a pocket instead.
bool freeRollStop(const ShotTable& t, platform::Vec2 dir, float power, platform::Vec2& stop);

// How far from a pocket hole of that radius a ball's centre is still in its mouth.
float mouthReach(float holeRadius);
