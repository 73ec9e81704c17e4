/*
 * Turns a pan into two channel gains, and a position into a pan; values that aren't finite count
 * as the middle.
 */
#include "platform/AudioPan.h"

#include <algorithm>
#include <cmath>

namespace platform {

StereoGains panGains(float pan) {
    if (!std::isfinite(pan)) pan = 0;
    pan = std::clamp(pan, -1.0f, 1.0f);
    // A pan of 0.7 gives about 0.3 left and 1 right.
    return {pan > 0 ? 1 - pan : 1.0f, pan < 0 ? 1 + pan : 1.0f};
}

float panAcross(float x, float halfWidth) {
    if (!(halfWidth > 0) || !std::isfinite(x)) return 0;
    return std::clamp(x / halfWidth, -1.0f, 1.0f) * kPanWidth;
}

}  // namespace platform
