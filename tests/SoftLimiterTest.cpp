// The mix's last step: voices with headroom, then the soft limiter. The
// loudest effects struck together at full speed never reach full scale,
// and a sound on its own passes untouched but for the fixed level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/Sounds.h"
#include "platform/SoftLimiter.h"

namespace {

using platform::SoftLimiter;

// What the device does: each voice at its volume less the headroom, summed
// with saturation as the mixer sums, in stereo frames.
std::vector<std::int16_t> mixAsTheDevice(const std::vector<std::pair<const art::Clip*, int>>& voices, float volume) {
    std::size_t frames = 0;
    for (auto& [clip, offset] : voices) frames = std::max(frames, clip->samples.size() + static_cast<std::size_t>(offset));
    std::vector<std::int16_t> out(frames * 2, 0);
    for (auto& [clip, offset] : voices)
        for (std::size_t i = 0; i < clip->samples.size(); ++i)
            for (int c = 0; c < 2; ++c) {
                auto& s = out[(i + static_cast<std::size_t>(offset)) * 2 + static_cast<std::size_t>(c)];
                float v = s + clip->samples[i] * volume * SoftLimiter::kHeadroom;
                s = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            }
    return out;
}

int peakOf(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(SoftLimiter, TheLoudestEffectsAtOnceStayBelowFullScale) {
    // A full-power break: the strike, then both balls of every contact click
    // within a few milliseconds of each other, cushion thumps, two pockets and
    // the bonus, all at full volume (contacts at full speed play at 1).
    std::vector<std::pair<const art::Clip*, int>> voices;
    voices.push_back({&art::sound(art::SoundId::Shoot), 0});
    for (int i = 0; i < 12; ++i) voices.push_back({&art::sound(art::SoundId::OnBall), 600 + 110 * (i / 2)});
    for (int i = 0; i < 6; ++i) voices.push_back({&art::sound(art::SoundId::OnCushion), 900 + 60 * i});
    voices.push_back({&art::sound(art::SoundId::Pocket), 0});
    voices.push_back({&art::sound(art::SoundId::Pocket), 10});
    voices.push_back({&art::sound(art::SoundId::Bonus), 0});
    auto mix = mixAsTheDevice(voices, 1.0f);
    ASSERT_LT(peakOf(mix), 32767) << "the headroom keeps the sum itself inside the range";

    SoftLimiter limiter;
    limiter.process(mix.data(), static_cast<int>(mix.size() / 2), 2);
    int peak = peakOf(mix);
    EXPECT_LT(peak, 32767);
    EXPECT_LE(peak, static_cast<int>(SoftLimiter::kCeiling * 32767) + 1);
    EXPECT_LT(limiter.gain(), 1.0f) << "the burst was held down";
}

TEST(SoftLimiter, ASoundOnItsOwnKeepsItsShapeAndTheGainRecovers) {
    const auto& bell = art::sound(art::SoundId::Magic);
    auto mix = mixAsTheDevice({{&bell, 0}}, 1.0f);
    auto before = mix;
    SoftLimiter limiter;
    limiter.process(mix.data(), static_cast<int>(mix.size() / 2), 2);
    // Made up to kHeadroom x kMakeup of its level, sample for sample, the look-ahead later.
    const std::size_t late = SoftLimiter::kLookAhead * 2;
    double worst = 0;
    for (std::size_t i = late; i < mix.size(); ++i)
        worst = std::max(worst, std::abs(mix[i] - before[i - late] * SoftLimiter::kMakeup * 1.0));
    EXPECT_LE(worst, 1.0) << "nothing to limit: a plain gain";

    // A peak pushes the gain down; a quiet second later it is back at 1.
    std::vector<std::int16_t> burst(44100 * 2, 0);
    for (int i = 0; i < 200; ++i) burst[static_cast<std::size_t>(i) * 2] = burst[static_cast<std::size_t>(i) * 2 + 1] = 30000;
    limiter.process(burst.data(), 44100, 2);
    EXPECT_LE(peakOf(burst), static_cast<int>(SoftLimiter::kCeiling * 32767) + 1);
    EXPECT_GT(limiter.gain(), 0.99f);
}

// The longest run of one value among the samples at or above half the peak,
// each channel on its own: a flattened peak shows as a run.
int flatRun(const std::vector<std::int16_t>& s) {
    int peak = peakOf(s), longest = peak > 0 ? 1 : 0;
    for (int c = 0; c < 2; ++c) {
        int run = 1;
        for (std::size_t i = static_cast<std::size_t>(c) + 2; i < s.size(); i += 2) {
            run = s[i] == s[i - 2] && std::abs(static_cast<int>(s[i])) * 2 >= peak ? run + 1 : 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The knee: below it a plain gain; above it a curve that rises with the input
// and ends under the ceiling, so the loudest mixes keep rounded peaks.
TEST(SoftLimiter, TheKneeBendsPeaksBelowTheCeilingWithoutFlatteningThem) {
    const float ceiling = SoftLimiter::kCeiling * 32767, knee = SoftLimiter::kKnee * ceiling;
    const float nearCeiling = ceiling * std::pow(10.0f, -0.1f / 20);
    EXPECT_EQ(SoftLimiter::shape(knee * 0.99f), knee * 0.99f) << "below the knee: untouched";
    float last = SoftLimiter::shape(knee);
    for (float x = knee * 1.01f; x <= SoftLimiter::kDrive * ceiling; x *= 1.01f) {
        float y = SoftLimiter::shape(x);
        EXPECT_GT(y, last) << "louder in, louder out at " << x;
        EXPECT_LT(y, nearCeiling) << "never within 0.1 dB of the ceiling, at " << x;
        EXPECT_EQ(SoftLimiter::shape(-x), -y);
        last = y;
    }

    struct Case {
        const char* what;
        std::vector<std::int16_t> mix;
    };
    // A hard click whose top spans a few samples, a loud sine, and the break's burst.
    std::vector<std::int16_t> click(2000 * 2, 0), sine(4410 * 2, 0);
    for (int i = 0; i < 8; ++i) {
        auto v = static_cast<std::int16_t>(30000 * std::sin(3.14159f * static_cast<float>(i + 1) / 9));
        click[static_cast<std::size_t>(1000 + i) * 2] = click[static_cast<std::size_t>(1000 + i) * 2 + 1] = v;
    }
    for (std::size_t i = 0; i < sine.size() / 2; ++i)
        sine[i * 2] = sine[i * 2 + 1] = static_cast<std::int16_t>(14000 * std::sin(2 * 3.14159f * 441 * i / 44100.0f));
    std::vector<std::pair<const art::Clip*, int>> voices;
    voices.push_back({&art::sound(art::SoundId::Shoot), 0});
    for (int i = 0; i < 12; ++i) voices.push_back({&art::sound(art::SoundId::OnBall), 600 + 110 * (i / 2)});
    voices.push_back({&art::sound(art::SoundId::Pocket), 0});
    voices.push_back({&art::sound(art::SoundId::Bonus), 0});
    for (Case c : {Case{"a click", click}, Case{"a loud sine", sine}, Case{"a break", mixAsTheDevice(voices, 1.0f)}}) {
        SCOPED_TRACE(c.what);
        SoftLimiter limiter;
        limiter.process(c.mix.data(), static_cast<int>(c.mix.size() / 2), 2);
        EXPECT_LT(peakOf(c.mix), nearCeiling);
        EXPECT_GT(peakOf(c.mix), knee) << "still loud";
        EXPECT_LE(flatRun(c.mix), 2) << "the top of each peak keeps its shape";
    }
}

}  // namespace
