#pragma once
// Small building blocks shared by the sound effects and the music: table
// oscillators, envelopes, seeded noise, filters and the step that turns a
// float mix into a click-free 16-bit clip. Everything is deterministic: the
// same calls give the same samples on every run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "art/Sounds.h"

namespace art::synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float midi(float note);

inline int toSamples(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }

// A sample in [-1, 1] as 16-bit PCM, rounded to nearest.
inline int16_t toPcm(float v) {
    const float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(x >= 0 ? x + 0.5f : x - 0.5f);
}

// One period of a waveform, 2048 points plus a guard point for interpolation.
// A phase is a 32-bit fraction of a period, so it wraps by itself.
class Wavetable {
public:
    static constexpr int kBits = 11;
    static constexpr int kSize = 1 << kBits;

    // Sum of harmonics: gains[k] is the amplitude of harmonic k + 1.
    explicit Wavetable(const std::vector<float>& gains);
    static const Wavetable& sine();

    float at(std::uint32_t phase) const {
        const std::uint32_t i = phase >> (32 - kBits);
        const float frac = static_cast<float>(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / (1u << (32 - kBits)));
        return table_[i] + (table_[i + 1] - table_[i]) * frac;
    }

private:
    std::array<float, kSize + 1> table_{};
};

inline std::uint32_t phaseStep(double hz) { return static_cast<std::uint32_t>(hz * 4294967296.0 / kRate); }

// xorshift noise: the same seed gives the same hiss.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t bits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float next() { return static_cast<float>(bits() >> 8) * (2.0f / 16777216.0f) - 1.0f; }  // [-1, 1)
    float uniform(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

private:
    std::uint32_t state_;
};

// RBJ biquad; coefficients may be changed while running for sweeps.
class Biquad {
public:
    void lowpass(float hz, float q);
    void highpass(float hz, float q);
    void bandpass(float hz, float q);  // peak gain 1
    float process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    void set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A partial of a tone: frequency ratio to the fundamental, gain, and its
// decay time constant as a share of the tone's (upper partials die sooner).
struct Partial {
    float ratio = 1;
    float gain = 1;
    float decayShare = 1;
};

// A pitched note. Attack is a raised-cosine rise; then the level holds for
// `hold` seconds and decays exponentially with time constant `decay`.
struct Tone {
    float freq = 440;
    float endFreq = 0;      // glide target (0: no glide), reached exponentially over `glide` s
    float glide = 0;
    float gain = 1;
    float attack = 0.002f;
    float hold = 0;
    float decay = 0.2f;
    float vibratoHz = 0;
    float vibratoDepth = 0;  // share of the frequency
    std::vector<Partial> partials;  // empty: the fundamental alone
};

// Adds a tone into `out` from sample `start` until it has faded to -80 dB or
// the buffer ends.
void addTone(std::vector<float>& out, int start, const Tone& tone);

// A two-operator FM note (electric piano, bells): the modulation index falls
// from `index` with time constant `indexDecay`.
struct FmTone {
    float freq = 440;
    float ratio = 1;
    float index = 1;
    float indexDecay = 0.3f;
    float gain = 1;
    float attack = 0.003f;
    float hold = 0;
    float decay = 0.5f;
};
void addFm(std::vector<float>& out, int start, const FmTone& tone);

// Adds a burst of filtered noise with a fast attack and exponential decay.
void addNoiseBurst(std::vector<float>& out, int start, float gain, float decay, Biquad filter, std::uint32_t seed,
                   float attack = 0.0005f);

// Removes DC, scales the peak to `peakDb` dBFS, trims the silent tail, fades
// both ends and rounds to 16 bits.
Clip finish(std::vector<float> mix, float peakDb, float fadeInSeconds = 0.001f, float fadeOutSeconds = 0.01f);

}  // namespace art::synth

namespace art::synth {

// A loop of `frames` frames from a signal of frames + crossfade frames per
// channel (interleaved when channels is 2): the tail is crossfaded into the
// head with an equal-power curve, so noise loops without a seam or a dip.
// `gain` scales to full scale as it is (no peak normalising: a loop's level
// is part of what it says).
Clip loopOf(const std::vector<float>& signal, int channels, int frames, int crossfade, float gain);

}  // namespace art::synth
