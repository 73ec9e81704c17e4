#pragma once
// The strike, from the finger to the black ball: the ruler runs a little
// further than the finger drags it, its travel across the window gives the
// power, and the power gives the one-step force along the cue. The touch
// part, the ruler's looks, the controller's strike and the shot's forecast
// all take these from here.
#include "platform/Math.h"

namespace strike {

// The ruler moves a little faster than the finger.
constexpr float kRulerPerFinger = 1.2f;
// Releases this weak or weaker strike nothing.
constexpr float kMinPower = 0.5f;

// How far the ruler has run for a finger dragged this far (both along x).
float rulerTravel(float fingerTravel);
// The power of a release: the ruler's travel (world x) over the window's
// width (pixels), times the record's power step, less 1; too little is 0.
float powerOf(float rulerTravel, float windowWidth);
// The force of a strike of this power along dir, applied for one physics step.
platform::Vec2 force(platform::Vec2 dir, float power);

}  // namespace strike
