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
    // Made up to kHeadroom x kMakeup of its level, sample for sample.
    double worst = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        worst = std::max(worst, std::abs(mix[i] - before[i] * SoftLimiter::kMakeup * 1.0));
    EXPECT_LE(worst, 1.0) << "nothing to limit: a plain gain";

    // A peak pushes the gain down; a quiet second later it is back at 1.
    std::vector<std::int16_t> burst(44100 * 2, 0);
    for (int i = 0; i < 200; ++i) burst[static_cast<std::size_t>(i) * 2] = burst[static_cast<std::size_t>(i) * 2 + 1] = 30000;
    limiter.process(burst.data(), 44100, 2);
    EXPECT_LE(peakOf(burst), static_cast<int>(SoftLimiter::kCeiling * 32767) + 1);
    EXPECT_GT(limiter.gain(), 0.99f);
}

}  // namespace
