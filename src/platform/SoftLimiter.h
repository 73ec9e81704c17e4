#pragma once
// The last step of the sound mix: every voice is mixed kHeadroom below its
// own level, so many hard hits at once still sum inside the sample range,
// then this brings the mix back up by kMakeup and keeps its peaks under
// kCeiling without flattening them. Two stages:
//   - a gain that looks kLookAhead frames ahead (the mix leaves that much
//     later) and is already down when a burst arrives, so the burst is
//     ducked smoothly instead of cut, then recovers over kRelease seconds;
//   - a soft knee from kKnee of the ceiling up: a curve that bends the
//     loudest part of each peak towards the ceiling and never reaches it,
//     so a peak stays a peak (no run of equal samples at the top) and a
//     sound on its own, below the knee, passes untouched but for the level.
// Pure: the device calls it on each buffer.
#include <array>
#include <cstdint>

namespace platform {

class SoftLimiter {
public:
    static constexpr float kHeadroom = 0.25f;  // each voice's share of full scale (-12 dB)
    static constexpr float kMakeup = 3.2f;     // the mix back up, so one sound plays at 0.8 of its level
    static constexpr float kCeiling = 0.93f;   // of full scale (-0.6 dBFS)
    // The knee starts here, a share of the ceiling (-4.4 dB under it): the
    // loudest effect on its own (0.67 of full scale, made up to 0.58 of the
    // ceiling) stays below it.
    static constexpr float kKnee = 0.6f;
    // The gain holds what reaches the knee under this many ceilings: the
    // curve then ends 0.2 dB under the ceiling.
    static constexpr float kDrive = 1.3f;
    static constexpr float kRelease = 0.12f;  // seconds
    static constexpr int kLookAhead = 32;     // frames, 0.7 ms at 44.1 kHz: the mix's delay
    static constexpr int kMaxChannels = 8;

    explicit SoftLimiter(int sampleRate = 44100);

    // Interleaved signed 16-bit samples, `frames` frames of `channels` each, in place.
    void process(std::int16_t* samples, int frames, int channels);
    float gain() const { return gain_; }
    // The knee's curve on one made-up sample (full scale 32767), sign kept.
    static float shape(float v);

private:
    float gain_ = 1;
    float recover_ = 0;  // per-sample step back towards 1
    int channels_ = 0;
    int at_ = 0;  // the oldest frame of the delay line, the next to leave
    std::array<float, kLookAhead * kMaxChannels> delay_{};
    std::array<float, kLookAhead> peaks_{};  // each delayed frame's loudest sample
};

}  // namespace platform
