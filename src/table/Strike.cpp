/*
 * Pure conversions from drag to ruler travel, power and force, scaled by the record's tuning.
 */
#include "table/Strike.h"

#include "game/GameRecord.h"

namespace strike {

float rulerTravel(float fingerTravel) { return fingerTravel * kRulerPerFinger; }

float powerOf(float rulerTravel, float windowWidth) {
    // With a stepPower of 10, travel over half the window gives 10 * 0.5 - 1 = 4.
    float power =
        windowWidth > 0 ? rulerTravel * static_cast<float>(GameRecord::get().tuning.stepPower) / windowWidth - 1 : 0;
    return power <= kMinPower ? 0 : power;
}

platform::Vec2 force(platform::Vec2 dir, float power) {
    return dir * (power * static_cast<float>(GameRecord::get().tuning.valPower));
}

}  // namespace strike
