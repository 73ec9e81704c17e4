/*
 * Builds sounds by summing voices into a float mix that the caller has already sized, then
 * converts the mix to 16-bit samples. The add functions share one pattern: reject a start outside
 * the buffer, work out how long the voice stays audible, cut that to the space left and add to
 * what is already there. Pitch runs on 32-bit phase counters that wrap at the end of a period.
 * One-shots end in finish, which normalises their peak, while loops go through loopOf, which
 * applies the given gain and joins the end to the beginning.
 */
#include "art/Synth.h"

#include <algorithm>
#include <cmath>

namespace art::synth {

// Twelve notes double the frequency: note 81 gives 440 * 2^1 = 880 Hz and note 57 gives 220 Hz.
float midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

Wavetable::Wavetable(const std::vector<float>& gains) {
    // The bound is inclusive to fill the guard point: at() reads entry i + 1, which is entry 2048
    // when i is 2047.
    for (int i = 0; i <= kSize; ++i) {
        const double x = 2.0 * 3.141592653589793 * i / kSize;
        double v = 0;
        // The sum is not normalised, so several gains together can take the table beyond 1.
        for (std::size_t k = 0; k < gains.size(); ++k) v += gains[k] * std::sin(x * static_cast<double>(k + 1));
        table_[i] = static_cast<float>(v);
    }
}

// Built on the first call and shared from then on, so the returned reference stays valid while
// voices render.
const Wavetable& Wavetable::sine() {
    static const Wavetable table({1.0f});
    return table;
}

// Dividing by a0 here spares process() a division per sample. The past inputs and outputs are left
// alone, so retuning in mid-signal carries on from the current state.
void Biquad::set(float b0, float b1, float b2, float a0, float a1, float a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

void Biquad::lowpass(float hz, float q) {
    // The cap of 0.45 * 44100 = 19845 Hz keeps w below pi, so for a positive frequency and q alpha
    // stays positive. q is a divisor and must not be zero.
    const float w = 2 * kPi * std::min(hz, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The three input coefficients add up to zero, so a constant input settles to silence.
void Biquad::highpass(float hz, float q) {
    const float w = 2 * kPi * std::min(hz, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// With b1 zero and b0 = -b2, the response is zero both at 0 Hz and at half the sample rate.
void Biquad::bandpass(float hz, float q) {
    const float w = 2 * kPi * std::min(hz, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

namespace {

// Samples after the hold until an exponential decay reaches -80 dB.
int tailSamples(float decay) { return toSamples(decay * 9.2); }

// Raised-cosine attack, so a note never starts with a step.
inline float attackShape(int i, int attackSamples) {
    // Past the ramp the shape is exactly 1. Within it, sample 0 gives 0 and the halfway sample
    // gives 0.5.
    if (i >= attackSamples) return 1.0f;
    const float x = static_cast<float>(i) / attackSamples;
    return 0.5f - 0.5f * std::cos(kPi * x);
}

// One partial: attack, hold, then decay; `step(i)` is the phase increment of sample i.
template <class Step>
void runPartial(float* out, int attack, int hold, int end, float gain, float k, Step step) {
    const Wavetable& sine = Wavetable::sine();
    std::uint32_t phase = 0;
    int i = 0;
    // Each loop is also bounded by end, because a voice near the end of the buffer can be cut off
    // during its attack or hold. The index and phase carry over between loops, so the waveform has
    // no jump at the joins.
    for (; i < std::min(attack, end); ++i) {
        out[i] += gain * attackShape(i, attack) * sine.at(phase);
        phase += step(i);
    }
    for (; i < std::min(hold, end); ++i) {
        out[i] += gain * sine.at(phase);
        phase += step(i);
    }
    // One multiplication by k per sample replaces an exp call; the first decaying sample still has
    // full gain.
    float env = gain;
    for (; i < end; ++i) {
        out[i] += env * sine.at(phase);
        env *= k;
        phase += step(i);
    }
}

}  // namespace

// Timing and any pitch bend are worked out once, then each partial makes its own pass over the
// same stretch of the buffer.
void addTone(std::vector<float>& out, int start, const Tone& tone) {
    if (start < 0 || start >= static_cast<int>(out.size())) return;
    // Stands in for an empty partial list: one default partial with ratio, gain and decay share of
    // 1. Being static, it can be bound by reference without a copy.
    static const std::vector<Partial> fundamental(1);
    const std::vector<Partial>& partials = tone.partials.empty() ? fundamental : tone.partials;
    // At least one sample, so even an attack time of zero begins at amplitude 0.
    const int attack = std::max(1, toSamples(tone.attack));
    const int hold = attack + toSamples(tone.hold);
    float longest = 0;
    // The slowest partial sets the length, so inc holds an increment for every sample a partial
    // will read.
    for (const Partial& p : partials) longest = std::max(longest, p.decayShare);
    const int length = std::min(static_cast<int>(out.size()) - start, hold + tailSamples(tone.decay * longest));
    // A glide needs both a target and a duration; with only one of them the pitch stays put.
    const bool bends = (tone.endFreq > 0 && tone.glide > 0) || tone.vibratoDepth > 0;

    // A bending pitch is shared by all partials: its increments are computed once.
    std::vector<float> inc;
    if (bends) {
        inc.resize(length);
        const float glideRate = tone.glide > 0 ? 1.0f / (tone.glide * kRate) : 0.0f;
        // Working in octaves makes the glide even to the ear: 440 to 220 Hz is -1.
        const float octaves = tone.endFreq > 0 ? std::log2(tone.endFreq / tone.freq) : 0.0f;
        const std::uint32_t vibratoStep = phaseStep(tone.vibratoHz);
        std::uint32_t vibratoPhase = 0;
        float glideFactor = 1.0f;
        for (int i = 0; i < length; ++i) {
            // The glide follows a smoothstep in pitch, refreshed every 32 samples.
            if (glideRate > 0 && i % 32 == 0) {
                // Halfway through a rise from 440 to 880 Hz, t = 0.5 gives 0.25 * 2 = 0.5 octave,
                // about 622 Hz. Once t reaches 1 the target pitch holds.
                const float t = std::min(1.0f, i * glideRate);
                glideFactor = std::exp2(octaves * t * t * (3 - 2 * t));
            }
            float f = tone.freq * glideFactor;
            if (tone.vibratoDepth > 0) {
                // The vibrato fades in over the first 150 ms, as a player's would.
                const float fadeIn = std::min(1.0f, i / (0.15f * kRate));
                // After the fade-in, a depth of 0.01 swings a 440 Hz tone by 4.4 Hz either way.
                f *= 1.0f + tone.vibratoDepth * fadeIn * Wavetable::sine().at(vibratoPhase);
                vibratoPhase += vibratoStep;
            }
            // Kept as a float so that each partial can scale it by its own ratio before it becomes
            // an integer step.
            inc[i] = f * (4294967296.0f / kRate);
        }
    }

    // The aliasing test must use the highest pitch the bend can reach, not the starting one. The
    // limit is 19845 Hz: a steady 5000 Hz tone keeps ratio 3 (15000 Hz) and drops ratio 4 (20000
    // Hz).
    const float highest = std::max(tone.freq, tone.endFreq) * (1.0f + tone.vibratoDepth);
    for (const Partial& p : partials) {
        if (highest * p.ratio >= 0.45f * kRate) continue;  // would alias
        // The floor keeps a decay of zero from becoming a division by zero in the next step.
        const float decay = std::max(1e-4f, tone.decay * p.decayShare);
        const float k = std::exp(-1.0f / (decay * kRate));
        // A partial that dies early stops at its own -80 dB point instead of running for the whole
        // length.
        const int end = std::min(length, hold + tailSamples(decay));
        const float gain = tone.gain * p.gain;
        float* dst = out.data() + start;
        if (bends) {
            const float ratio = p.ratio;
            // Going through a signed 64-bit integer lets a negative increment wrap modulo 2^32;
            // converting a negative float straight to unsigned is undefined.
            runPartial(dst, attack, hold, end, gain, k,
                       [&](int i) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(inc[i] * ratio)); });
        } else {
            const std::uint32_t step = phaseStep(static_cast<double>(tone.freq) * p.ratio);
            runPartial(dst, attack, hold, end, gain, k, [step](int) { return step; });
        }
    }
}

// One oscillator shifts the point at which the other is read, so the brightness follows the index
// while the carrier's own step stays constant.
void addFm(std::vector<float>& out, int start, const FmTone& tone) {
    if (start < 0 || start >= static_cast<int>(out.size())) return;
    const Wavetable& sine = Wavetable::sine();
    const int attack = std::max(1, toSamples(tone.attack));
    const int hold = attack + toSamples(tone.hold);
    const int length = std::min(static_cast<int>(out.size()) - start, hold + tailSamples(tone.decay));
    const std::uint32_t carrierStep = phaseStep(tone.freq), modStep = phaseStep(tone.freq * tone.ratio);
    const float k = std::exp(-1.0f / (tone.decay * kRate));
    // The floor avoids dividing by zero and leaves a shortest time constant of about 4.4 samples.
    const float ki = std::exp(-1.0f / (std::max(1e-4f, tone.indexDecay) * kRate));
    // The index is in radians; one period of the table is 2^32 phase units.
    const float toPhase = 4294967296.0f / (2 * kPi);
    std::uint32_t carrier = 0, mod = 0;
    float env = 1.0f, index = tone.index;
    for (int i = 0; i < length; ++i) {
        const float m = index * sine.at(mod);
        const auto offset = static_cast<std::uint32_t>(static_cast<std::int32_t>(m * toPhase));
        out[start + i] += tone.gain * attackShape(i, attack) * env * sine.at(carrier + offset);
        carrier += carrierStep;
        mod += modStep;
        // The index decays from the first sample, but the amplitude waits for the hold to end, so
        // a held note grows mellower before it grows quieter.
        index *= ki;
        if (i >= hold) env *= k;
    }
}

// The filter is taken by value: the burst starts from the state passed in and leaves the caller's
// filter unchanged, so one filter setting can serve several bursts.
void addNoiseBurst(std::vector<float>& out, int start, float gain, float decay, Biquad filter, std::uint32_t seed,
                   float attack) {
    if (start < 0 || start >= static_cast<int>(out.size())) return;
    Noise noise(seed);
    const int attackSamples = std::max(1, toSamples(attack));
    const int length = std::min(static_cast<int>(out.size()) - start, attackSamples + tailSamples(decay));
    const float k = std::exp(-1.0f / (decay * kRate));
    float env = 1.0f;
    for (int i = 0; i < length; ++i) {
        // The noise is filtered before the envelope is applied, so the filter's ringing cannot
        // blur the attack or the decay.
        out[start + i] += gain * attackShape(i, attackSamples) * env * filter.process(noise.next());
        if (i >= attackSamples) env *= k;
    }
}

// Takes the mix by value because it filters and trims it in place.
Clip finish(std::vector<float> mix, float peakDb, float fadeInSeconds, float fadeOutSeconds) {
    Clip clip;
    if (mix.empty()) return clip;

    // DC blocker: a knock or thud can leave the signal off centre.
    float prevIn = 0, prevOut = 0;
    // r is about 0.99715, which puts the cutoff near 20 Hz. A constant input of 1 comes out as 1,
    // 0.99715, 0.9943 and so on towards 0.
    const float r = 1.0f - 2 * kPi * 20.0f / kRate;
    for (float& s : mix) {
        const float y = s - prevIn + r * prevOut;
        prevIn = s;
        prevOut = y;
        s = y;
    }

    // Measured after the DC removal, which shifts the extremes. A silent mix must leave here,
    // before the gain divides by the peak.
    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::abs(s));
    if (peak <= 0) return clip;

    // Cut the tail once it stays below -70 dB of the peak.
    std::size_t end = mix.size();
    while (end > 1 && std::abs(mix[end - 1]) < peak * 3e-4f) --end;
    // Keeps about 5 ms past the last audible sample, if the mix has that much, as room for the
    // fade-out.
    mix.resize(std::min(mix.size(), end + static_cast<std::size_t>(toSamples(0.005))));

    // For a peak of 2 and a target of -6 dB this is 0.501 / 2, about 0.25.
    const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
    const int fadeIn = std::max(1, toSamples(fadeInSeconds));
    const int fadeOut = std::max(1, toSamples(fadeOutSeconds));
    const int n = static_cast<int>(mix.size());
    clip.samples.resize(n);
    for (int i = 0; i < n; ++i) {
        float g = gain;
        // The two fades multiply, so they may overlap in a very short clip. The first and last
        // samples come out as exactly zero.
        if (i < fadeIn) g *= static_cast<float>(i) / fadeIn;
        if (n - 1 - i < fadeOut) g *= static_cast<float>(n - 1 - i) / fadeOut;
        clip.samples[i] = toPcm(mix[i] * g);
    }
    return clip;
}

}  // namespace art::synth

namespace art::synth {

Clip loopOf(const std::vector<float>& signal, int channels, int frames, int crossfade, float gain) {
    Clip clip;
    channels = channels == 2 ? 2 : 1;
    clip.channels = channels;
    // At least 1, because it is a divisor below, and at most frames, so that the blend fits inside
    // the loop.
    crossfade = std::clamp(crossfade, 1, std::max(1, frames));
    // A signal too short for the loop plus its crossfade gives a clip without samples instead of
    // reading past the end.
    if (frames <= 0 || signal.size() < static_cast<std::size_t>((frames + crossfade) * channels)) return clip;
    clip.samples.resize(static_cast<std::size_t>(frames) * channels);
    // The loop is signal[crossfade .. frames + crossfade); its last `crossfade`
    // frames blend into signal[0 .. crossfade), which leads into its first.
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            float v = signal[static_cast<std::size_t>((i + crossfade) * channels + c)];
            // With 1000 frames and a crossfade of 100, j reaches 0 at frame 900. Frame 999 is then
            // almost purely signal[99], and the loop restarts at signal[100], its natural
            // successor.
            int j = i - (frames - crossfade);
            if (j >= 0) {
                // The squares of cosine and sine add up to 1, which keeps the power of unrelated
                // noise level through the blend. The half-sample offset makes the curve
                // symmetrical.
                float a = 0.5f * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(crossfade);
                v = v * std::cos(a) + signal[static_cast<std::size_t>(j * channels + c)] * std::sin(a);
            }
            clip.samples[static_cast<std::size_t>(i * channels + c)] = toPcm(v * gain);
        }
    }
    return clip;
}

}  // namespace art::synth
