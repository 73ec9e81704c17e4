#include "art/Music.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "art/Synth.h"

namespace art {
namespace {

using synth::kRate;
using synth::midi;
using synth::phaseStep;
using synth::Wavetable;

// 84 beats a minute gives a whole number of samples per beat, so every note
// and the loop length fall on exact samples.
constexpr int kBeat = kRate * 60 / 84;
constexpr int kBars = 8;
constexpr int kLoop = kBars * 4 * kBeat;
// Notes still sounding at the end of the loop ring on for up to this tail,
// which lands on the start: the bus is written round the loop.
constexpr int kTail = 4 * kRate;

struct Bus {
    std::vector<float> left = std::vector<float>(kLoop, 0.0f);
    std::vector<float> right = std::vector<float>(kLoop, 0.0f);
};

// One sustained voice: raised-cosine attack, a level that sinks with
// `holdDecay` (0: steady) while the note is held, then an exponential release.
struct Voice {
    float freq = 220;
    float gain = 1;
    float pan = 0.5f;  // 0 left, 1 right
    float attack = 0.01f;
    float hold = 1;
    float holdDecay = 0;
    float release = 0.2f;
};

void render(Bus& bus, int start, const Wavetable& table, const Voice& v) {
    const int attack = std::max(1, synth::toSamples(v.attack));
    const int hold = std::max(attack, synth::toSamples(v.hold));
    const int end = std::min(kLoop + kTail - start, hold + synth::toSamples(v.release * 6.9f));
    const float kHold = v.holdDecay > 0 ? std::exp(-1.0f / (v.holdDecay * kRate)) : 1.0f;
    const float kRelease = std::exp(-1.0f / (v.release * kRate));
    // Constant-power pan.
    const float gl = v.gain * std::cos(v.pan * synth::kPi / 2), gr = v.gain * std::sin(v.pan * synth::kPi / 2);
    const std::uint32_t step = phaseStep(v.freq);
    std::uint32_t phase = 0;
    float env = 1.0f;
    float* left = bus.left.data();
    float* right = bus.right.data();
    for (int i = 0, j = start % kLoop; i < end; ++i, j = j + 1 == kLoop ? 0 : j + 1) {
        float a = env;
        if (i < attack) a *= 0.5f - 0.5f * std::cos(synth::kPi * i / attack);
        const float s = a * table.at(phase);
        left[j] += gl * s;
        right[j] += gr * s;
        phase += step;
        env *= i < hold ? kHold : kRelease;
    }
}

struct Chord {
    int bass;
    int notes[4];
};

// I - vi - ii - V - iii - vi - IV - V in C major; the last G leads home.
constexpr Chord kChords[kBars] = {
    {36, {60, 64, 67, 71}},  // Cmaj7
    {45, {57, 60, 64, 67}},  // Am7
    {38, {57, 60, 62, 65}},  // Dm7
    {43, {55, 59, 62, 65}},  // G7
    {40, {59, 62, 64, 67}},  // Em7
    {45, {57, 60, 64, 67}},  // Am7
    {41, {57, 60, 64, 65}},  // Fmaj7
    {43, {55, 59, 62, 64}},  // G6
};

struct Note {
    float beat;
    int key;
    float beats;
};

// Mostly chord tones, moving by step; the closing D resolves to the opening E.
constexpr Note kMelody[] = {
    {0, 76, 1.5f},   {1.5f, 79, 0.5f},  {2, 76, 1},      {3, 74, 1},     {4, 72, 1.5f},   {5.5f, 74, 0.5f},
    {6, 76, 2},      {8, 77, 1.5f},     {9.5f, 76, 0.5f}, {10, 74, 1},    {11, 72, 1},     {12, 74, 3},
    {15, 71, 1},     {16, 79, 1.5f},    {17.5f, 81, 0.5f}, {18, 79, 1},   {19, 76, 1},     {20, 72, 1.5f},
    {21.5f, 76, 0.5f}, {22, 81, 2},     {24, 81, 1.5f},  {25.5f, 79, 0.5f}, {26, 77, 1},   {27, 76, 1},
    {28, 74, 2},     {30, 71, 1},       {31, 74, 1},
};

void pad(Bus& bus, int bar) {
    static const Wavetable warm({1.0f, 0.3f, 0.12f, 0.05f});
    {
        for (int n = 0; n < 4; ++n) {
            // Two voices a few cents apart, one to each side, for width.
            for (int side = 0; side < 2; ++side) {
                Voice v;
                v.freq = midi(static_cast<float>(kChords[bar].notes[n]) + (side ? 0.04f : -0.04f));
                v.gain = 0.075f;
                v.pan = side ? 0.8f : 0.2f;
                v.attack = 0.6f;
                v.hold = 4.0f * kBeat / kRate;
                v.release = 0.4f;
                render(bus, bar * 4 * kBeat, warm, v);
            }
        }
    }
}

void bass(Bus& bus) {
    static const Wavetable round({1.0f, 0.35f, 0.1f});
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = kChords[bar].bass;
        // Root on one, fifth on three, root again on the "and" of four.
        const struct { float beat; int key; float beats; } hits[] = {
            {0, root, 1.8f}, {2, root + 7, 1.3f}, {3.5f, root + 12, 0.45f}};
        for (const auto& h : hits) {
            Voice v;
            v.freq = midi(static_cast<float>(h.key));
            v.gain = h.beat == 0 ? 0.30f : 0.22f;
            v.attack = 0.012f;
            v.hold = h.beats * kBeat / kRate;
            v.holdDecay = 0.9f;
            v.release = 0.07f;
            render(bus, bar * 4 * kBeat + static_cast<int>(h.beat * kBeat), round, v);
        }
    }
}

constexpr int kNotes = static_cast<int>(sizeof kMelody / sizeof kMelody[0]);

// Notes [from, to) of the melody, dry, into `dry` (kLoop + kTail long).
void melodyNotes(std::vector<float>& dry, int from, int to) {
    for (int k = from; k < to; ++k) {
        const Note& n = kMelody[k];
        synth::FmTone t;
        t.freq = midi(static_cast<float>(n.key));
        t.ratio = 1;
        t.index = 0.9f;
        t.indexDecay = 0.35f;
        t.gain = 0.16f;
        t.attack = 0.004f;
        t.decay = 0.35f + 0.2f * n.beats;
        synth::addFm(dry, static_cast<int>(n.beat * kBeat), t);
    }
}

// Samples [from, to) of the dry melody into the bus, round the loop.
void melodyDry(Bus& bus, const std::vector<float>& dry, int from, int to) {
    for (int i = from; i < to; ++i) {
        const int j = i < kLoop ? i : i - kLoop;
        bus.left[j] += 0.6f * dry[i];
        bus.right[j] += 0.5f * dry[i];
    }
}

// Once the dry melody is in the bus: its tail folded onto its start, so the
// echo of the last notes lands at the start too.
void foldTail(std::vector<float>& dry) {
    for (int i = 0; i < kTail; ++i) dry[i] += dry[kLoop + i];
}

// Ping-pong echo of a dotted eighth, read around the loop: samples [from, to) of echo e.
constexpr struct { int taps; float gainL, gainR; } kEchoes[] = {{1, 0.05f, 0.3f}, {2, 0.18f, 0.04f}, {3, 0.03f, 0.1f}};
constexpr int kEchoCount = static_cast<int>(sizeof kEchoes / sizeof kEchoes[0]);
void echo(Bus& bus, const std::vector<float>& dry, int e, int from, int to) {
    const int d = kBeat * 3 / 4 * kEchoes[e].taps;
    for (int i = from; i < to; ++i) {
        const float s = dry[(i - d + kLoop) % kLoop];
        bus.left[i] += kEchoes[e].gainL * s;
        bus.right[i] += kEchoes[e].gainR * s;
    }
}

}  // namespace

struct MusicBuilder::Bus : art::Bus {};

MusicBuilder::MusicBuilder() : bus_(std::make_unique<Bus>()) {}
MusicBuilder::~MusicBuilder() = default;

namespace {
// The melody's notes cost the most: they come in a few slices of their own.
constexpr int kNoteSlices = 4;
// Each pass over the whole loop (the melody into the bus, each echo, the
// peak, the mix-down) comes in parts, each a slice of its own: whole, they
// held a slow phone's frame for 130 to 180 ms. Every sample sees the same
// sums in the same order, so the loop is the same.
constexpr int kParts = 4;
constexpr int kFirstDry = kBars + 1 + kNoteSlices;
constexpr int kFirstEcho = kFirstDry + kParts;
constexpr int kFirstPeak = kFirstEcho + kEchoCount * kParts;
constexpr int kFirstMix = kFirstPeak + kParts;
constexpr int kStages = kFirstMix + kParts;
// Where part `part` of n samples begins.
constexpr int partStart(int n, int part) { return static_cast<int>(static_cast<long long>(n) * part / kParts); }
}  // namespace

bool MusicBuilder::done() const { return stage_ >= kStages; }

void MusicBuilder::step() {
    if (done()) return;
    int s = stage_++;
    if (s < kBars) return pad(*bus_, s);
    if (s == kBars) return bass(*bus_);
    if (s < kFirstDry) {
        if (dry_.empty()) dry_.assign(kLoop + kTail, 0.0f);
        const int slice = s - kBars - 1;
        melodyNotes(dry_, kNotes * slice / kNoteSlices, kNotes * (slice + 1) / kNoteSlices);
        return;
    }
    if (s < kFirstEcho) {
        const int part = s - kFirstDry;
        melodyDry(*bus_, dry_, partStart(kLoop + kTail, part), partStart(kLoop + kTail, part + 1));
        return;
    }
    if (s < kFirstPeak) {
        const int e = (s - kFirstEcho) / kParts, part = (s - kFirstEcho) % kParts;
        if (e == 0 && part == 0) foldTail(dry_);
        echo(*bus_, dry_, e, partStart(kLoop, part), partStart(kLoop, part + 1));
        if (s == kFirstPeak - 1) std::vector<float>().swap(dry_);
        return;
    }
    if (s < kFirstMix) {
        const int part = s - kFirstPeak;
        const Bus& b = *bus_;
        for (int i = partStart(kLoop, part); i < partStart(kLoop, part + 1); ++i)
            peak_ = std::max({peak_, std::abs(b.left[i]), std::abs(b.right[i])});
        return;
    }
    mixDown(s - kFirstMix);
}

void MusicBuilder::mixDown(int part) {
    Bus& b = *bus_;
    // Background music sits well under the effects: peaks at -11 dBFS.
    const float gain = peak_ > 0 ? std::pow(10.0f, -11.0f / 20.0f) / peak_ : 0.0f;
    if (part == 0) {
        clip_.channels = 2;
        clip_.samples.resize(2 * static_cast<std::size_t>(kLoop));
    }
    for (int i = partStart(kLoop, part); i < partStart(kLoop, part + 1); ++i) {
        clip_.samples[2 * i] = synth::toPcm(b.left[i] * gain);
        clip_.samples[2 * i + 1] = synth::toPcm(b.right[i] * gain);
    }
    if (part == kParts - 1) bus_.reset();
}

namespace {
// Held only while music may play: about 4 MiB once whole, more while it is made.
std::unique_ptr<MusicBuilder>& held() {
    static std::unique_ptr<MusicBuilder> b;
    return b;
}

MusicBuilder& builder() {
    auto& b = held();
    if (!b) b = std::make_unique<MusicBuilder>();
    return *b;
}

}  // namespace

Clip makeMusic() {
    MusicBuilder b;
    while (!b.done()) b.step();
    return std::move(b.clip());
}

bool warmMusic() {
    auto& b = builder();
    b.step();
    return b.done();
}

bool musicMade() { return held() && held()->done(); }

bool musicHeld() { return held() != nullptr; }

void forgetMusic() { held().reset(); }

const Clip& music() {
    auto& b = builder();
    while (!b.done()) b.step();
    return b.clip();
}

}  // namespace art
