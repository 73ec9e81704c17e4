#include "table/CueTurn.h"

#include "game/GameRecord.h"

namespace cueTurn {

float dragFactor(float dist, float screenWidth) { return dist / (screenWidth * 0.5f) + 0.4f; }

float dragTurn(float factor, float delta, float gain) { return factor * delta * gain; }

bool isFlick(double seconds, float length, float direction) {
    // A swipe with no clear turn direction has no sign to spin by: no flick.
    return seconds > kFlickMin && seconds < kFlickMax && length > kFlickDistance && direction != 0;
}

float flickSpin(float direction, float length) { return (direction > 0 ? 1.0f : -1.0f) * length * kFlickGain; }

float spinTorque(float spin) { return GameRecord::get().tuning.speedFactor * spin; }

}  // namespace cueTurn
