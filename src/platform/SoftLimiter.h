#pragma once
// The last step of the sound mix: every voice is mixed kHeadroom below its
// own level, so many hard hits at once still sum inside the sample range,
// then this brings the mix back up by kMakeup and holds its peaks under
// kCeiling. The gain drops at once on a peak that would cross the ceiling
// and recovers over kRelease seconds, so a burst of hits ducks the mix
// briefly instead of clipping. Pure: the device calls it on each buffer.
#include <cstdint>

namespace platform {

class SoftLimiter {
public:
    static constexpr float kHeadroom = 0.25f;  // each voice's share of full scale (-12 dB)
    static constexpr float kMakeup = 3.2f;     // the mix back up, so one sound plays at 0.8 of its level
    static constexpr float kCeiling = 0.93f;  // of full scale (-0.6 dBFS)
    static constexpr float kRelease = 0.12f;  // seconds

    explicit SoftLimiter(int sampleRate = 44100);

    // Interleaved signed 16-bit samples, `frames` frames of `channels` each, in place.
    void process(std::int16_t* samples, int frames, int channels);
    float gain() const { return gain_; }

private:
    float gain_ = 1;
    float recover_ = 0;  // per-sample step back towards 1
};

}  // namespace platform
