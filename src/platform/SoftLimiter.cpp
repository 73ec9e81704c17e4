/*
 * Works in place, frame by frame: the gain recovers one step, is cut if the loudest channel would
 * cross the ceiling, and then scales every channel. The gain outlives the call, so one buffer
 * continues where the last one stopped.
 */
#include "platform/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

SoftLimiter::SoftLimiter(int sampleRate) {
    float rate = static_cast<float>(sampleRate > 0 ? sampleRate : 44100);
    // The share of the gap to 1 closed per frame; at 44100 Hz it is 1 - exp(-1 / 5292), about
    // 0.00019.
    recover_ = 1.0f - std::exp(-1.0f / (kRelease * rate));
}

void SoftLimiter::process(std::int16_t* samples, int frames, int channels) {
    if (!samples || frames <= 0 || channels <= 0) return;
    constexpr float kFull = 32767.0f;
    const float ceiling = kCeiling * kFull;
    for (int f = 0; f < frames; ++f) {
        std::int16_t* frame = samples + static_cast<long>(f) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(static_cast<float>(frame[c]) * kMakeup));
        // One gain for every channel of a frame keeps the stereo picture.
        gain_ += (1.0f - gain_) * recover_;
        // The peak already includes the make-up: a sample of 32767 gives about 104854, which cuts
        // the gain to about 0.29.
        if (peak * gain_ > ceiling) gain_ = ceiling / peak;
        for (int c = 0; c < channels; ++c) {
            float v = static_cast<float>(frame[c]) * kMakeup * gain_;
            frame[c] = static_cast<std::int16_t>(std::lround(std::clamp(v, -ceiling, ceiling)));
        }
    }
}

}  // namespace platform
