#include "platform/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
constexpr float kFull = 32767.0f;
}

SoftLimiter::SoftLimiter(int sampleRate) {
    float rate = static_cast<float>(sampleRate > 0 ? sampleRate : 44100);
    // The share of the gap to 1 closed per frame; at 44100 Hz it is 1 - exp(-1 / 5292), about
    // 0.00019.
    recover_ = 1.0f - std::exp(-1.0f / (kRelease * rate));
}

float SoftLimiter::shape(float v) {
    const float ceiling = kCeiling * kFull, knee = kKnee * ceiling, span = ceiling - knee;
    float a = std::abs(v);
    if (a <= knee) return v;
    float bent = knee + span * std::tanh((a - knee) / span);
    return v < 0 ? -bent : bent;
}

void SoftLimiter::process(std::int16_t* samples, int frames, int channels) {
    if (!samples || frames <= 0 || channels <= 0 || channels > kMaxChannels) return;
    if (channels != channels_) {
        channels_ = channels;
        delay_.fill(0);
        peaks_.fill(0);
        at_ = 0;
    }
    const float most = kDrive * kCeiling * kFull;
    // The gain falls to what the window's loudest frame needs within about a
    // quarter of the look-ahead, long before that frame leaves.
    const float attack = 4.0f / kLookAhead;
    for (int f = 0; f < frames; ++f) {
        std::int16_t* frame = samples + static_cast<long>(f) * channels;
        float* slot = delay_.data() + static_cast<long>(at_) * kMaxChannels;
        // The oldest frame leaves now, the new one takes its place.
        float out[kMaxChannels];
        float outPeak = peaks_[static_cast<size_t>(at_)];
        float inPeak = 0;
        for (int c = 0; c < channels; ++c) {
            out[c] = slot[c];
            slot[c] = static_cast<float>(frame[c]) * kMakeup;
            inPeak = std::max(inPeak, std::abs(slot[c]));
        }
        peaks_[static_cast<size_t>(at_)] = inPeak;
        at_ = (at_ + 1) % kLookAhead;

        float loudest = *std::max_element(peaks_.begin(), peaks_.end());
        float target = loudest > most ? most / loudest : 1.0f;
        gain_ += (1.0f - gain_) * recover_;
        if (target < gain_) gain_ += (target - gain_) * attack;
        // The frame leaving is never let above what the knee is made for.
        float g = outPeak * gain_ > most ? most / outPeak : gain_;
        // One gain for every channel of a frame keeps the stereo picture.
        for (int c = 0; c < channels; ++c)
            frame[c] = static_cast<std::int16_t>(std::lround(std::clamp(shape(out[c] * g), -kFull, kFull)));
    }
}

}  // namespace platform
