/*
 * Builds the game's sound effects and ambient loops from arithmetic alone, as float samples. An
 * effect starts as a silent buffer, has tones and noise bursts added into it at chosen times, and
 * goes through finish() to become a Clip. The rolling and room loops instead render a little more
 * than one loop of filtered noise, measure its loudness and hand the result to loopOf(). Clips are
 * made on first request and kept in function-local statics, or made ahead of time, one per call,
 * by warmSounds(). Those caches take no lock, so calls that may fill them must not overlap.
 */
#include "art/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "art/Synth.h"

namespace art {
namespace {

using synth::addFm;
using synth::addNoiseBurst;
using synth::addTone;
using synth::Biquad;
using synth::FmTone;
using synth::finish;
using synth::midi;
using synth::Noise;
using synth::Partial;
using synth::Tone;
using synth::toSamples;
using synth::kPi;

// The zero fill matters because the voices are added on top of what is there, as the += loops in
// applod() and load() show.
std::vector<float> buffer(double seconds) { return std::vector<float>(toSamples(seconds), 0.0f); }

// A filter carries state from sample to sample, so each caller gets a new one by value rather than
// sharing one between bursts.
Biquad bandpass(float hz, float q) {
    Biquad f;
    f.bandpass(hz, q);
    return f;
}

Biquad lowpass(float hz, float q = 0.707f) {
    Biquad f;
    f.lowpass(hz, q);
    return f;
}

Biquad highpass(float hz, float q = 0.707f) {
    Biquad f;
    f.highpass(hz, q);
    return f;
}

// A struck glass or metal bar: inharmonic partials that die fast.
constexpr Partial kBell[] = {{1, 1, 1}, {2.76f, 0.28f, 0.35f}, {5.40f, 0.10f, 0.18f}, {8.93f, 0.04f, 0.1f}};
// A soft mallet on wood (marimba): the 4th and 10th partials of a tuned bar.
constexpr Partial kMarimba[] = {{1, 1, 1}, {3.93f, 0.22f, 0.15f}, {9.8f, 0.05f, 0.05f}};
// A mellow brass-like lead: falling harmonics, the upper ones shorter.
constexpr Partial kHorn[] = {{1, 1, 1},      {2, 0.55f, 0.9f},  {3, 0.36f, 0.8f},
                             {4, 0.2f, 0.7f}, {5, 0.12f, 0.6f}, {6, 0.06f, 0.5f}};

// The note is a float, so fractions of a semitone work; magic() uses that to detune pairs of
// bells.
void bell(std::vector<float>& out, double at, float note, float gain, float decay) {
    Tone t;
    t.freq = midi(note);
    t.gain = gain;
    t.attack = 0.002f;
    t.decay = decay;
    t.partials.assign(std::begin(kBell), std::end(kBell));
    addTone(out, toSamples(at), t);
}

void marimba(std::vector<float>& out, double at, float note, float gain, float decay) {
    Tone t;
    t.freq = midi(note);
    t.gain = gain;
    t.attack = 0.003f;
    t.decay = decay;
    t.partials.assign(std::begin(kMarimba), std::end(kMarimba));
    addTone(out, toSamples(at), t);
}

// A short hollow knock, as of a ball against the pocket's wall.
void knock(std::vector<float>& out, double at, float gain, float pitch, std::uint32_t seed) {
    // Pitch scales both the tone and the centre of the noise band, so the knock keeps its
    // character: 1.06 gives about 445 Hz and 954 Hz.
    Tone t;
    t.freq = 420 * pitch;
    t.gain = gain;
    t.attack = 0.0006f;
    t.decay = 0.025f;
    t.partials = {{1, 1, 1}, {2.33f, 0.5f, 0.5f}, {4.17f, 0.25f, 0.25f}};
    addTone(out, toSamples(at), t);
    addNoiseBurst(out, toSamples(at), gain * 0.5f, 0.003f, bandpass(900 * pitch, 1.5f), seed);
}

// Three layers start together at sample 0, so the ear fuses them into one strike; delaying one
// would make it sound like two hits.
Clip shoot() {
    auto out = buffer(0.25);
    Tone body;  // the stick's low knock, falling a little in pitch
    body.freq = 215;
    body.endFreq = 165;
    body.glide = 0.05f;
    body.gain = 0.7f;
    body.attack = 0.0008f;
    body.decay = 0.045f;
    addTone(out, 0, body);
    Tone wood;  // the bright modes of the hard tip against the ball
    wood.freq = 540;
    wood.attack = 0.0004f;
    wood.decay = 0.032f;
    wood.partials = {{1, 1, 1}, {2.28f, 0.55f, 0.55f}, {3.98f, 0.3f, 0.3f}, {6.3f, 0.14f, 0.18f}};
    addTone(out, 0, wood);
    addNoiseBurst(out, 0, 0.9f, 0.0015f, bandpass(2600, 0.9f), 11);
    return finish(std::move(out), -3.5f, 0.0003f, 0.008f);
}

Clip pocketDrop() {
    auto out = buffer(0.6);
    Tone thud;
    thud.freq = 130;
    thud.endFreq = 78;
    thud.glide = 0.09f;
    thud.attack = 0.002f;
    thud.decay = 0.075f;
    thud.partials = {{1, 1, 1}, {1.77f, 0.35f, 0.6f}};
    addTone(out, 0, thud);
    addNoiseBurst(out, 0, 0.5f, 0.025f, lowpass(650), 21, 0.001f);
    // The ball settles with a few quicker, weaker bounces.
    const double times[] = {0.11, 0.19, 0.245, 0.285, 0.312};
    // The three tables run in parallel, one entry a bounce. The gaps between times shrink (80, 55,
    // 40, 27 ms) while the gains fall, and the small pitch changes and separate seeds keep the
    // knocks from sounding like copies.
    const float gains[] = {0.55f, 0.40f, 0.28f, 0.18f, 0.1f};
    const float pitches[] = {1.0f, 1.06f, 0.97f, 1.04f, 1.0f};
    for (int i = 0; i < 5; ++i) knock(out, times[i], gains[i], pitches[i], 30 + i);
    return finish(std::move(out), -5.0f);
}

Clip applod() {
    auto out = buffer(1.2);
    // The fixed seed makes the same applause every time. The claps share this one generator, so
    // adding or removing a draw in the loop changes all the claps after it.
    Noise rng(77);
    // Single claps: short bands of noise, each hand a different colour.
    for (int k = 0; k < 110; ++k) {
        const float t = rng.uniform(0.0f, 0.98f);
        const float swell = std::min(1.0f, t / 0.08f);
        // Squared below, so the applause thins quickly: a clap at 0.525 s has a fade of 0.5 and
        // keeps a quarter of its gain. The latest possible clap, near 0.98 s, is almost silent.
        const float fade = std::max(0.0f, 1.0f - t / 1.05f);
        const float gain = swell * fade * fade * rng.uniform(0.35f, 1.0f);
        addNoiseBurst(out, toSamples(t), gain, rng.uniform(0.005f, 0.011f), bandpass(rng.uniform(900, 2600), 1.1f),
                      rng.bits(), 0.0004f);
    }
    // A soft wash of the crowd behind the claps.
    Noise hiss(5);
    Biquad wash = lowpass(1800);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / synth::kRate;
        // Full after 0.1 s and back to zero at 1.15 s, just inside the 1.2 s buffer, so the wash
        // is not cut off.
        const float env = std::min(1.0f, t / 0.1f) * std::max(0.0f, 1.0f - t / 1.15f);
        out[i] += 0.12f * env * wash.process(hiss.next());
    }
    return finish(std::move(out), -5.0f, 0.003f, 0.03f);
}

Clip bb() {
    auto out = buffer(1.3);
    // A minor third falling together: sad, but soft.
    const float from[] = {67, 64}, to[] = {60, 57}, gains[] = {1.0f, 0.5f};
    // Both voices drop seven semitones over the same glide, which keeps them three semitones apart
    // at the start and at the end.
    for (int v = 0; v < 2; ++v) {
        Tone t;
        t.freq = midi(from[v]);
        t.endFreq = midi(to[v]);
        t.glide = 0.7f;
        t.gain = gains[v];
        t.attack = 0.02f;
        t.hold = 0.6f;
        t.decay = 0.12f;
        t.vibratoHz = 5.0f;
        t.vibratoDepth = 0.012f;
        t.partials = {{1, 1, 1}, {2, 0.22f, 0.8f}, {3, 0.1f, 0.6f}, {5, 0.03f, 0.5f}};
        addTone(out, toSamples(0.01), t);
    }
    return finish(std::move(out), -8.0f, 0.005f, 0.05f);
}

Clip bonus() {
    auto out = buffer(0.9);
    const float notes[] = {79, 84, 88, 91, 96};
    // Each bell starts 60 ms after the last and a little louder, from 0.70 up to 1.02, and they
    // overlap because the decay is longer than the gap.
    for (int i = 0; i < 5; ++i) bell(out, 0.06 * i, notes[i], 0.7f + 0.08f * i, 0.28f);
    return finish(std::move(out), -5.0f);
}

Clip gameOver() {
    auto out = buffer(2.2);
    auto piano = [&](double at, float note, float gain, float decay) {
        FmTone t;
        t.freq = midi(note);
        t.ratio = 1;
        t.index = 1.4f;
        // The modulation dies faster than the note itself, so each note starts bright and mellows
        // as it rings.
        t.indexDecay = 0.25f;
        t.gain = gain;
        t.decay = decay;
        addFm(out, toSamples(at), t);
        Tone body;  // a plain sine under the FM keeps it round
        body.freq = midi(note);
        body.gain = gain * 0.4f;
        body.attack = 0.004f;
        body.decay = decay;
        addTone(out, toSamples(at), body);
    };
    const float phrase[] = {76, 74, 72, 71};
    for (int i = 0; i < 4; ++i) piano(0.21 * i, phrase[i], 0.6f, 0.35f);
    // An A minor chord for the falling phrase to land on. An even beat would fall at 0.84 s; the
    // extra 20 ms is a slight hesitation.
    for (float note : {57.0f, 64.0f, 69.0f, 72.0f}) piano(0.86, note, 0.42f, 0.45f);
    return finish(std::move(out), -5.0f, 0.002f, 0.08f);
}

Clip win() {
    auto out = buffer(2.6);
    auto horn = [&](double at, float note, float gain, float hold, float decay) {
        Tone t;
        t.freq = midi(note);
        t.gain = gain;
        t.attack = 0.025f;
        t.hold = hold;
        t.decay = decay;
        t.vibratoHz = 5.5f;
        t.vibratoDepth = 0.004f;
        t.partials.assign(std::begin(kHorn), std::end(kHorn));
        addTone(out, toSamples(at), t);
    };
    // Pick-ups climbing the C major triad, then the long top note over the full chord.
    horn(0.00, 67, 0.45f, 0.07f, 0.05f);
    horn(0.13, 72, 0.45f, 0.07f, 0.05f);
    horn(0.26, 76, 0.45f, 0.07f, 0.05f);
    // The melody note, the chord and the bass all enter at 0.40 s, so these three start times must
    // move together.
    horn(0.40, 79, 0.55f, 1.0f, 0.25f);
    for (float note : {60.0f, 64.0f, 67.0f}) horn(0.40, note, 0.22f, 1.0f, 0.3f);
    Tone bass;
    bass.freq = midi(48);
    bass.gain = 0.5f;
    bass.attack = 0.01f;
    bass.hold = 0.9f;
    bass.decay = 0.3f;
    bass.partials = {{1, 1, 1}, {2, 0.3f, 0.7f}};
    addTone(out, toSamples(0.40), bass);
    // Sparkles over the held chord.
    const float sparkle[] = {91, 96, 98, 100, 103, 96, 100, 103, 108};
    // The last sparkle starts at 1.38 s, while the horns still hold their chord; the bass lets go
    // slightly earlier.
    for (int i = 0; i < 9; ++i) bell(out, 0.5 + 0.11 * i, sparkle[i], 0.16f, 0.18f);
    return finish(std::move(out), -4.0f, 0.002f, 0.1f);
}

Clip winLevel() {
    auto out = buffer(1.4);
    marimba(out, 0.00, 72, 0.7f, 0.35f);
    marimba(out, 0.10, 76, 0.7f, 0.35f);
    marimba(out, 0.20, 79, 0.7f, 0.35f);
    // The same three pitch classes as the run-up, turned so that the top note reaches the next C;
    // the bell doubles it an octave higher.
    for (float note : {76.0f, 79.0f, 84.0f}) marimba(out, 0.32, note, 0.5f, 0.45f);
    bell(out, 0.32, 96, 0.12f, 0.3f);
    return finish(std::move(out), -5.0f, 0.002f, 0.05f);
}

Clip stars() {
    auto out = buffer(1.1);
    Noise rng(404);
    // Pentatonic, so any two pings sound well together; rising on the whole.
    const float scale[] = {84, 86, 88, 91, 93, 96, 98, 100, 103, 105};
    for (int i = 0; i < 14; ++i) {
        // The random delay stays below the 45 ms spacing, so pings vary in rhythm but never swap
        // order.
        const double at = 0.045 * i + rng.uniform(0.0f, 0.02f);
        // The integer division spreads 14 pings over 10 scale steps. The cast truncates towards
        // zero, so draws between -1 and 1 add nothing and draws from 1 up add one step: ping 7
        // gives 5 or 6, note 96 or 98. The cap matters for the last ping, where 9 + 1 would run
        // off the table.
        const int step = std::min(9, i * 10 / 14 + static_cast<int>(rng.uniform(-1.0f, 2.0f)));
        // The lower clamp covers a draw of exactly -1 on the first pings, which would index before
        // the table.
        bell(out, at, scale[std::max(0, step)], rng.uniform(0.35f, 0.6f), 0.12f);
    }
    addNoiseBurst(out, 0, 0.06f, 0.25f, highpass(7000), 9, 0.08f);
    return finish(std::move(out), -6.0f);
}

Clip onBall() {
    auto out = buffer(0.08);
    Tone click;
    click.freq = 3100;
    click.attack = 0.0002f;
    click.decay = 0.006f;
    click.partials = {{0.61f, 0.35f, 1.6f}, {1, 1, 1}, {1.57f, 0.6f, 0.7f}, {2.23f, 0.3f, 0.45f}};
    addTone(out, 0, click);
    addNoiseBurst(out, 0, 0.6f, 0.0012f, highpass(3000), 3, 0.0002f);
    return finish(std::move(out), -6.0f, 0.0002f, 0.005f);
}

Clip onCushion() {
    auto out = buffer(0.2);
    Tone thump;
    thump.freq = 170;
    thump.endFreq = 110;
    thump.glide = 0.04f;
    thump.attack = 0.002f;
    thump.decay = 0.03f;
    thump.partials = {{1, 1, 1}, {1.9f, 0.3f, 0.5f}};
    addTone(out, 0, thump);
    addNoiseBurst(out, 0, 0.35f, 0.01f, lowpass(800), 17, 0.0015f);
    return finish(std::move(out), -10.0f, 0.001f, 0.01f);
}

Clip load() {
    auto out = buffer(1.4);
    // The whoosh: noise through a band that sweeps up while it swells.
    Noise hiss(123);
    Biquad band;
    // The loop below writes out[i] directly, so this length must stay within the 1.4 s buffer.
    const int whoosh = toSamples(0.55);
    for (int i = 0; i < whoosh; ++i) {
        const float t = static_cast<float>(i) / whoosh;
        // Rises tenfold on an exponential curve, from 300 Hz through about 949 Hz halfway to
        // nearly 3000 Hz. Coefficients are renewed only every 32 samples to save work, and i = 0
        // has to be one of them because the filter starts out unset.
        if (i % 32 == 0) band.bandpass(300.0f * std::pow(10.0f, t), 2.0f);
        // Zero at both ends, so the whoosh neither clicks in nor out. The power moves the peak
        // forward to about 0.23 s, and the bells enter while it falls.
        const float env = std::sin(synth::kPi * std::pow(t, 0.8f));
        out[i] += 0.8f * env * env * band.process(hiss.next());
    }
    bell(out, 0.38, 88, 0.5f, 0.45f);
    bell(out, 0.44, 95, 0.35f, 0.4f);
    return finish(std::move(out), -5.0f, 0.002f, 0.05f);
}

Clip magic() {
    auto out = buffer(1.8);
    // A strummed major ninth; each note doubled a few hertz apart so it shimmers.
    const float chord[] = {84, 88, 91, 95, 98};
    for (int i = 0; i < 5; ++i) {
        // The two copies lie 0.12 semitone apart and beat against each other, at about 7 Hz for
        // note 84 and 16 Hz for note 98.
        for (float detune : {-0.06f, 0.06f}) bell(out, 0.05 * i, chord[i] + detune, 0.32f, 0.55f);
    }
    // A quick run of high pings rising past the chord.
    const float run[] = {96, 98, 100, 103, 105, 108};
    for (int i = 0; i < 6; ++i) bell(out, 0.25 + 0.045 * i, run[i], 0.12f, 0.15f);
    return finish(std::move(out), -5.0f, 0.002f, 0.08f);
}

// A ball rolling on the cloth: a low rumble of filtered noise that opens up
// with speed, a faint hiss of the nap at speed, and a slow swell at the
// ball's turns (a ball is never perfectly round), in whole cycles of the loop.
Clip rollingAt(float speed) {
    constexpr double kLoop = 2.0, kFade = 0.25;
    // The extra quarter second rendered past the loop's end is material for loopOf() to blend
    // across the seam.
    const int frames = toSamples(kLoop), fade = toSamples(kFade);
    // The floor keeps a faint rumble even at speed 0, and the ceiling stops higher speeds from
    // getting louder or brighter than the top one.
    const float x = std::clamp(speed / kRollTopSpeed, 0.05f, 1.0f);
    std::vector<float> sig(static_cast<std::size_t>(frames + fade));
    Noise noise(4242);
    Biquad body = lowpass(110 + 900 * x, 0.6f);
    Biquad low = highpass(45);
    Biquad nap = bandpass(2600, 0.8f);
    // Rounding to half hertz gives a whole number of swells in the 2 s loop, so the swell meets
    // itself at the seam. A speed of 200 gives 1.63, rounded to 1.5 Hz, or 3 cycles. A different
    // kLoop needs a different rounding step.
    const float turns = std::max(0.5f, std::round(speed / (2 * kPi * 19.5f) * 2) / 2);  // Hz, whole cycles in 2 s
    double sum = 0;
    for (std::size_t i = 0; i < sig.size(); ++i) {
        const float t = static_cast<float>(i) / synth::kRate;
        const float n = noise.next();
        // One noise sample feeds both paths. The hiss grows with the square of the speed, so at
        // half speed it has a quarter of its full weight.
        float v = low.process(body.process(n)) + 0.08f * x * x * nap.process(n);
        v *= 1 + 0.22f * std::sin(2 * kPi * turns * t);
        sig[i] = v;
        sum += static_cast<double>(v) * v;
    }
    const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(sig.size())));
    const float targetDb = -34 + 14 * x;  // -20 dBFS RMS at the top speed
    // Dividing by the measured level makes loudness depend on speed alone, not on how much noise
    // the filters let through: at x = 0.5 the target is -27 dB, about 0.045. A silent signal gets
    // gain 0 instead of a division by zero.
    const float gain = rms > 0 ? std::pow(10.0f, targetDb / 20) / rms : 0.0f;
    return synth::loopOf(sig, 1, frames, fade, gain);
}

// The room the table stands in: a soft, dark air, a little different on
// each side so it has width, swelling once over the loop.
Clip roomAir() {
    constexpr double kLoop = 4.0, kFade = 0.5;
    const int frames = toSamples(kLoop), fade = toSamples(kFade);
    const std::size_t n = static_cast<std::size_t>(frames + fade);
    std::vector<float> sig(n * 2);
    // Different seeds keep the sides from matching; the shared source, mixed in more strongly,
    // holds them together as one room.
    Noise shared(901), left(902), right(903);
    Biquad sharedTone = lowpass(420, 0.6f), leftTone = lowpass(520, 0.6f), rightTone = lowpass(520, 0.6f);
    Biquad lowL = highpass(40), lowR = highpass(40);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / synth::kRate;
        // At 0.25 Hz this makes exactly one cycle in 4 s, so it is tied to kLoop. The gain moves
        // between 0.85 and 1.15.
        const float swell = 1 + 0.15f * std::sin(2 * kPi * 0.25f * t);
        // Filtered once a frame and used for both sides; a second process() call would advance the
        // filter twice.
        const float s = 0.7f * sharedTone.process(shared.next());
        const float l = swell * lowL.process(s + 0.5f * leftTone.process(left.next()));
        const float r = swell * lowR.process(s + 0.5f * rightTone.process(right.next()));
        // Samples are interleaved, left then right, matching the channel count of 2 passed to
        // loopOf().
        sig[2 * i] = l;
        sig[2 * i + 1] = r;
        sum += static_cast<double>(l) * l + static_cast<double>(r) * r;
    }
    // The size counts both channels, as the sum does, so this is the level per sample.
    const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(sig.size())));
    const float gain = rms > 0 ? std::pow(10.0f, -40.0f / 20) / rms : 0.0f;  // quiet: -40 dBFS RMS
    return synth::loopOf(sig, 2, frames, fade, gain);
}

}  // namespace

// Renders a new loop on every call; rolling() is the cached way to the two standard speeds.
Clip makeRolling(float speed) { return rollingAt(speed); }
Clip makeRoomTone() { return roomAir(); }

// Renders from scratch each time, while sound() keeps the result. There is no default case, so a
// value outside the enum falls through to the empty Clip at the end.
Clip makeSound(SoundId id) {
    switch (id) {
        case SoundId::Win: return win();
        case SoundId::Shoot: return shoot();
        case SoundId::Pocket: return pocketDrop();
        case SoundId::Applause: return applod();
        case SoundId::BB: return bb();
        case SoundId::Bonus: return bonus();
        case SoundId::GameOver: return gameOver();
        case SoundId::WinLevel: return winLevel();
        case SoundId::Stars: return stars();
        case SoundId::OnBall: return onBall();
        case SoundId::OnCushion: return onCushion();
        case SoundId::Load: return load();
        case SoundId::Magic: return magic();
    }
    return {};
}

namespace {
// Separate flags record what has been made, so even an empty clip is not rendered again.
struct Made {
    std::array<Clip, kSoundCount> clips;
    std::array<bool, kSoundCount> made{};
};
Made& made() {
    static Made m;
    return m;
}
}  // namespace

// An id out of range gets a shared empty clip. References stay valid until the program's statics
// are destroyed, as a slot is filled once and never moved.
const Clip& sound(SoundId id) {
    const int i = static_cast<int>(id);
    static const Clip none;
    if (i < 0 || i >= kSoundCount) return none;
    auto& m = made();
    if (!m.made[i]) {
        m.clips[i] = makeSound(id);
        // Set only after the clip is stored; if rendering throws, the next call tries again.
        m.made[i] = true;
    }
    return m.clips[i];
}

namespace {
struct Loops {
    Clip slow, fast, room;
    bool slowMade = false, fastMade = false, roomMade = false;
};
Loops& loops() {
    static Loops l;
    return l;
}
}  // namespace

const Clip& rolling(RollBand band) {
    auto& l = loops();
    if (band == RollBand::Slow) {
        // The comma operator joins both assignments under the one if: first the clip, then its
        // flag.
        if (!l.slowMade) l.slow = makeRolling(kRollSlowSpeed), l.slowMade = true;
        return l.slow;
    }
    // Any band other than Slow ends up here.
    if (!l.fastMade) l.fast = makeRolling(kRollFastSpeed), l.fastMade = true;
    return l.fast;
}

const Clip& roomTone() {
    auto& l = loops();
    if (!l.roomMade) l.room = makeRoomTone(), l.roomMade = true;
    return l.room;
}

// Makes at most one missing clip per call, so the caller can spread the work, for example over
// frames, and repeat until it returns true. From a cold start that takes kSoundCount + 3 calls;
// once all is made, a call only checks flags.
bool warmSounds() {
    auto& m = made();
    for (int i = 0; i < kSoundCount; ++i)
        if (!m.made[i]) {
            sound(static_cast<SoundId>(i));
            return false;
        }
    auto& l = loops();
    if (!l.slowMade) return rolling(RollBand::Slow), false;
    if (!l.fastMade) return rolling(RollBand::Fast), false;
    // The last piece of work, so the call that makes it can already report true.
    if (!l.roomMade) roomTone();
    return true;
}

}  // namespace art
