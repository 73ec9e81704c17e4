#pragma once
// The turn, from a gesture to the cue's change of angle: a drag in a turn
// area turns the cue by the angle the finger swept, more when the finger is
// far from the cue; a flick (a quick swipe with a clear direction) spins it
// by a torque that the cue's damping lets die away; a key turns it a fixed
// step each frame. The touch part measures, the controller turns the cue,
// and both take the numbers from here.
namespace cueTurn {

// The drag turn waits this long after touch-down, so a tap is not a drag.
constexpr double kDragDelay = 0.2;
// A flick is a quick swipe: this window of time from touch-down, this far.
constexpr double kFlickMin = 0.1, kFlickMax = 0.4;
constexpr float kFlickDistance = 120;
constexpr float kFlickGain = 0.088f;
// Degrees per frame of a held arrow key (Up and Down turn five times as far).
constexpr float kKeyStep = 0.6f;

// How much more a drag turns with the finger dist world units from the
// cue on a window screenWidth pixels wide.
float dragFactor(float dist, float screenWidth);
// The cue's turn for a finger that swept delta degrees around it.
float dragTurn(float factor, float delta, float gain);
// A swipe of that many seconds and that length, with that turn direction
// (0: none measured), is a flick.
bool isFlick(double seconds, float length, float direction);
// The flick's value: its length, signed by its direction.
float flickSpin(float direction, float length);
// The torque that a flick's value puts on the cue.
float spinTorque(float spin);

}  // namespace cueTurn
