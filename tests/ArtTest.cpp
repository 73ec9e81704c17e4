// The synthesized clips and drawn pictures: levels, seams, sizes, shapes and
// that every start-up makes exactly the same ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "art/Canvas.h"
#include "art/Music.h"
#include "art/Pictures.h"
#include "art/Sounds.h"

namespace {

using art::Clip;
using art::Image;
using art::SoundId;

// -3 dBFS, the loudest any clip may peak.
constexpr int kPeakLimit = 23197;

// Returns the largest distance from zero over all samples, channels mixed together, and 0 for an
// empty clip. Widening to int first leaves room for -32768, whose magnitude 32768 does not fit in
// an int16_t.
int peakOf(const Clip& c) {
    int peak = 0;
    for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// One effect with the shortest and longest length it may have, both bounds included. The name
// becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
struct SoundCase {
    SoundId id;
    const char* name;
    double minSeconds, maxSeconds;
};

// Three tests walk this table: the level checks, the repeatability check and the pairwise
// comparison. An effect without a row here gets none of them. The names are only labels and need
// not match the ids.
const SoundCase kSounds[] = {
    {SoundId::Win, "Win", 1.6, 3.0},          {SoundId::Shoot, "Shoot", 0.05, 0.4},
    {SoundId::Pocket, "Luza", 0.2, 0.9},        {SoundId::Applause, "Applod", 0.7, 1.5},
    {SoundId::BB, "BB", 0.5, 1.6},            {SoundId::Bonus, "Bonus", 0.3, 1.2},
    {SoundId::GameOver, "GameOver", 1.2, 2.5}, {SoundId::WinLevel, "WinLevel", 0.7, 1.6},
    {SoundId::Stars, "Stars", 0.4, 1.4},      {SoundId::OnBall, "OnBall", 0.01, 0.12},
    {SoundId::OnCushion, "OnBort", 0.03, 0.25},  {SoundId::Load, "Load", 0.5, 1.6},
    {SoundId::Magic, "Magic", 0.6, 2.0},
};

class SoundClip : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundClip, IsAudibleWithinLimitsAndStartsAndEndsAtRest) {
    const SoundCase& c = GetParam();
    const Clip& clip = art::sound(c.id);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 1);
    // An assertion rather than an expectation, because front(), back() and the division by the
    // sample count below need at least one sample.
    ASSERT_FALSE(clip.samples.empty());
    EXPECT_GE(clip.seconds(), c.minSeconds);
    EXPECT_LE(clip.seconds(), c.maxSeconds);

    const int peak = peakOf(clip);
    EXPECT_LE(peak, kPeakLimit) << "clips above -3 dBFS clip once two of them mix";
    EXPECT_GE(peak, 3000) << "too quiet to hear over the music";

    // Both ends at rest, or the clip clicks when it starts or stops.
    EXPECT_LE(std::abs(clip.samples.front()), 100);
    EXPECT_LE(std::abs(clip.samples.back()), 100);
    // Even the sharpest knock rises over a few samples rather than in one step.
    for (std::size_t i = 0; i < 3; ++i) {
        // The limit scales with the clip's own loudness: at a peak of 20000 none of the first
        // three samples may pass 5000.
        EXPECT_LE(std::abs(clip.samples[i]), peak / 4) << "sample " << i << " jumps in at once";
    }

    // The mean of all samples should lie near zero. The limit is one percent of full scale, about
    // 328, and summing in a double keeps long clips from overflowing.
    double sum = 0;
    for (int16_t s : clip.samples) sum += s;
    EXPECT_LE(std::abs(sum / clip.samples.size()), 0.01 * 32767) << "DC offset";
}

INSTANTIATE_TEST_SUITE_P(Art, SoundClip, testing::ValuesIn(kSounds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Sounds, AreMadeOnceAndTheSameEveryTime) {
    // Comparing addresses, not contents, shows that a second request hands back the same stored
    // clip instead of building another.
    EXPECT_EQ(&art::sound(SoundId::Pocket), &art::sound(SoundId::Pocket));
    // makeSound builds the clip anew, so equal samples mean that nothing carried over between
    // calls, such as a running noise generator, changes the result.
    for (const SoundCase& c : kSounds) EXPECT_EQ(art::makeSound(c.id).samples, art::sound(c.id).samples) << c.name;
}

TEST(Sounds, EveryEffectIsItsOwn) {
    for (std::size_t i = 0; i < std::size(kSounds); ++i) {
        // Starting j after i compares each pair once and never a clip with itself: 13 effects make
        // 78 pairs.
        for (std::size_t j = i + 1; j < std::size(kSounds); ++j) {
            EXPECT_NE(art::sound(kSounds[i].id).samples, art::sound(kSounds[j].id).samples)
                << kSounds[i].name << " and " << kSounds[j].name;
        }
    }
}

TEST(Sounds, ContactClicksAreShorterAndSofterThanTheStrike) {
    const Clip& shoot = art::sound(SoundId::Shoot);
    for (SoundId id : {SoundId::OnBall, SoundId::OnCushion}) {
        EXPECT_LT(art::sound(id).seconds(), shoot.seconds());
        EXPECT_LT(peakOf(art::sound(id)), peakOf(shoot));
    }
}

// --- music ---------------------------------------------------------------------

class MusicLoop : public testing::Test {
protected:
    const Clip& clip = art::music();
    // Samples are interleaved left, right, so a frame is two samples and the frame count is half
    // the sample count.
    std::size_t frames() const { return clip.samples.size() / 2; }
    // Channel 0 is left and 1 is right: frame 10 on the right is sample 21. There is no bounds
    // check, so callers keep frame below frames().
    int at(std::size_t frame, int channel) const { return clip.samples[2 * frame + channel]; }
};

TEST_F(MusicLoop, IsAStereoLoopOfSixteenToThirtyTwoSeconds) {
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.samples.size() % 2, 0u);
    EXPECT_GE(clip.seconds(), 16.0);
    EXPECT_LE(clip.seconds(), 32.0);
    EXPECT_LE(peakOf(clip), kPeakLimit);
}

TEST_F(MusicLoop, NeverFallsSilent) {
    // Every second of the loop carries sound: no gap where a part ends early.
    const std::size_t second = 44100;
    // Steps through whole seconds only; a remainder shorter than a second at the end is not
    // measured. The left channel stands for both.
    for (std::size_t start = 0; start + second <= frames(); start += second) {
        double energy = 0;
        for (std::size_t f = start; f < start + second; ++f) energy += static_cast<double>(at(f, 0)) * at(f, 0);
        // The square root of the mean square is the second's effective level; 300 is about one
        // percent of full scale.
        EXPECT_GT(std::sqrt(energy / second), 300.0) << "second " << start / second;
    }
}

TEST_F(MusicLoop, WrapsAroundWithoutAJump) {
    // The step from the last frame to the first is no bigger than the steps
    // the music takes anyway around the seam.
    const std::size_t n = frames();
    for (int ch = 0; ch < 2; ++ch) {
        int largest = 0;
        // Finds the biggest step between neighbouring frames among the first 256 steps and the
        // last 256 of the loop, each channel on its own. At f = 0 these are frames 0 to 1 and n-2
        // to n-1.
        for (std::size_t f = 0; f < 256; ++f) {
            largest = std::max(largest, std::abs(at(f + 1, ch) - at(f, ch)));
            largest = std::max(largest, std::abs(at(n - 1 - f, ch) - at(n - 2 - f, ch)));
        }
        // The seam may step twice as far as its surroundings, plus 8 so that a nearly silent seam
        // does not fail on rounding. With a largest step of 50 the limit is 108.
        EXPECT_LE(std::abs(at(0, ch) - at(n - 1, ch)), 2 * largest + 8) << "channel " << ch;
    }
}

TEST_F(MusicLoop, IsTheSameEveryTime) { EXPECT_EQ(art::makeMusic().samples, clip.samples); }

// --- pictures ------------------------------------------------------------------

int alphaAt(const Image& im, int x, int y) { return Image::alpha(im.pixel(x, y)); }

// Adds red, green and blue and leaves alpha out, giving 0 to 765. For 0x3366CCFF that is 51 + 102
// + 204 = 357.
int brightness(uint32_t p) { return (p >> 24 & 0xFF) + (p >> 16 & 0xFF) + (p >> 8 & 0xFF); }

// Measures how much picture there is: it falls both when a shape shrinks and when it fades, which
// is what the animation tests rely on. A solid 64 by 64 picture gives 1,044,480.
long totalAlpha(const Image& im) {
    long sum = 0;
    for (uint32_t p : im.rgba) sum += Image::alpha(p);
    return sum;
}

struct RoundCase {
    const char* name;
    Image (*make)();
    int side;
    bool filledCentre;
};

// Most makers take a radius, so the expected side is twice the argument, while gear takes the side
// itself. Ring and gear must be see-through in the middle, hence false in the last column.
const RoundCase kRound[] = {
    {"WhiteBall", [] { return art::ball(24, art::kWhiteBallColor); }, 48, true},
    {"BlackBall", [] { return art::ball(24, art::kBlackBallColor); }, 48, true},
    {"Circle", [] { return art::circle(15, 0x3366CCFF); }, 30, true},
    {"Ring", [] { return art::ring(40, 6, 0xFFFFFFFF); }, 80, false},
    {"Star", [] { return art::star(32, 5, art::kGold); }, 64, true},
    {"PocketHole", [] { return art::pocketHole(30); }, 60, true},
    {"Gear", [] { return art::gear(64); }, 64, false},
};

class RoundPicture : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundPicture, HasItsSizeClearCornersAndItsCentre) {
    const RoundCase& c = GetParam();
    const Image im = c.make();
    // The sizes are asserted so that the pixel reads below, computed from the expected side, stay
    // inside the picture.
    ASSERT_EQ(im.w, c.side);
    ASSERT_EQ(im.h, c.side);
    ASSERT_EQ(im.rgba.size(), static_cast<std::size_t>(c.side) * c.side);
    const int last = c.side - 1, mid = c.side / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) EXPECT_EQ(alphaAt(im, x, y), 0);
    EXPECT_EQ(alphaAt(im, mid, mid), c.filledCentre ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(Art, RoundPicture, testing::ValuesIn(kRound),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Pictures, PixelsAreRrggbbaaWithTheColourAsGiven) {
    const Image im = art::circle(10, 0x3366CCFF);
    EXPECT_EQ(im.pixel(10, 10), 0x3366CCFFu);
    // With colour multiplied by alpha, 0x20406080 would come back as roughly 0x10203080, so this
    // value tells the two storage forms apart.
    const Image glass = art::roundedRect(40, 20, 6, 0x20406080);
    EXPECT_EQ(glass.pixel(20, 10), 0x20406080u) << "alpha stays straight, colour unscaled";
}

TEST(Pictures, RingIsOpaqueOnItsBandOnly) {
    const Image im = art::ring(40, 6, 0xFFFFFFFF);
    // Pixel centres on this column lie 36.5 from the ring's centre at row 3 and 27.5 at row 12,
    // either side of the band's inner edge at 34.
    EXPECT_EQ(alphaAt(im, 40, 3), 255);   // on the band at the top
    EXPECT_EQ(alphaAt(im, 40, 12), 0);    // inside the band
}

TEST(Pictures, RoundedRectKeepsItsEdgesAndCutsItsCorners) {
    const Image im = art::roundedRect(120, 50, 14, 0x202020FF);
    ASSERT_EQ(im.w, 120);
    ASSERT_EQ(im.h, 50);
    EXPECT_EQ(alphaAt(im, 0, 0), 0);
    EXPECT_EQ(alphaAt(im, 119, 49), 0);
    EXPECT_EQ(alphaAt(im, 60, 0), 255);
    EXPECT_EQ(alphaAt(im, 0, 25), 255);
    EXPECT_EQ(alphaAt(im, 60, 25), 255);
}

TEST(Pictures, BallsAreLitFromTheUpperLeft) {
    for (uint32_t colour : {art::kWhiteBallColor, art::kBlackBallColor}) {
        const Image im = art::ball(32, colour);
        // The two points lie about equally far from the centre on opposite sides along the
        // diagonal, so the shading accounts for the difference. A margin of 60 is 20 per colour
        // channel.
        EXPECT_GT(brightness(im.pixel(20, 20)), brightness(im.pixel(44, 44)) + 60);
    }
    EXPECT_GT(brightness(art::ball(32, art::kWhiteBallColor).pixel(40, 40)),
              brightness(art::ball(32, art::kBlackBallColor).pixel(40, 40)) + 200);
}

TEST(Pictures, CueLiesAlongXWithItsTipAtTheRight) {
    const Image im = art::cue(400, 14);
    ASSERT_EQ(im.w, 400);
    ASSERT_EQ(im.h, 14);
    auto opaqueInColumn = [&](int x) {
        int n = 0;
        // Counts only pixels more than half opaque, so a faint smoothed edge does not add to the
        // thickness.
        for (int y = 0; y < im.h; ++y) n += alphaAt(im, x, y) > 128;
        return n;
    };
    EXPECT_GE(opaqueInColumn(20), 11);
    EXPECT_LE(opaqueInColumn(396), 8);
    EXPECT_GT(opaqueInColumn(396), 0) << "the tip reaches the end";
    // Together with the counts at columns 20 and 396 this pins the taper: the shaft must already
    // be thinner at column 300 than at 100.
    EXPECT_LT(opaqueInColumn(300), opaqueInColumn(100));
    EXPECT_EQ(alphaAt(im, 200, 0), 0) << "the shaft is round, not a slab";
}

TEST(Pictures, TilesAreOpaqueAndSeamless) {
    for (const Image& tile : {art::feltTile(64), art::woodTile(64)}) {
        ASSERT_EQ(tile.w, 64);
        ASSERT_EQ(tile.h, 64);
        for (uint32_t p : tile.rgba) ASSERT_EQ(Image::alpha(p), 255);
        // Crossing the seam changes colour no more than stepping inside the tile.
        auto columnStep = [&](int a, int b) {
            // Adds up the brightness change over the whole height, so one number describes the
            // step between two columns; rowStep does the same between two rows.
            long d = 0;
            for (int y = 0; y < tile.h; ++y) d += std::abs(brightness(tile.pixel(a, y)) - brightness(tile.pixel(b, y)));
            return d;
        };
        auto rowStep = [&](int a, int b) {
            long d = 0;
            for (int x = 0; x < tile.w; ++x) d += std::abs(brightness(tile.pixel(x, a)) - brightness(tile.pixel(x, b)));
            return d;
        };
        long inside = 0, insideRows = 0;
        // Stops at the pair 62 and 63, because 63 to 0 is the seam itself and is compared with the
        // largest inner step afterwards.
        for (int i = 0; i + 1 < 64; ++i) {
            inside = std::max(inside, columnStep(i, i + 1));
            insideRows = std::max(insideRows, rowStep(i, i + 1));
        }
        EXPECT_LE(columnStep(63, 0), inside);
        EXPECT_LE(rowStep(63, 0), insideRows);
    }
}

TEST(Pictures, IconsFitTheirSquareAndOnDiffersFromOff) {
    for (bool on : {true, false}) {
        for (const Image& im : {art::speakerIcon(64, on), art::noteIcon(64, on)}) {
            EXPECT_EQ(im.w, 64);
            EXPECT_EQ(im.h, 64);
            // At least a tenth of the square's full alpha, 104,448 here, so an icon that is nearly
            // empty fails even when its size is right.
            EXPECT_GT(totalAlpha(im), 64L * 64 * 255 / 10);
        }
    }
    EXPECT_NE(art::speakerIcon(64, true).rgba, art::speakerIcon(64, false).rgba);
    EXPECT_NE(art::noteIcon(64, true).rgba, art::noteIcon(64, false).rgba);
    for (const Image& im : {art::cross(48), art::gear(48), art::backArrow(48), art::arrow(48, 32)}) {
        EXPECT_EQ(im.w, 48);
        EXPECT_GT(totalAlpha(im), 0);
        EXPECT_EQ(alphaAt(im, 0, 0), 0);
    }
    EXPECT_EQ(alphaAt(art::cross(48), 24, 24), 255);
}

// A home screen cuts a maskable icon to a circle, a squircle or a rounded
// square, all of which keep the middle circle of 80 % of the side: the cloth
// must reach every edge (no see-through corner shows as a ring), and nothing
// but cloth may lie outside that circle. The desktop's icon keeps its cut corners.
TEST(Pictures, MaskableIconIsClothToTheEdgesWithTheBallsInsideTheKeptCircle) {
    for (int size : {192, 512}) {
        const Image im = art::maskableAppIcon(size);
        ASSERT_EQ(im.w, size);
        ASSERT_EQ(im.h, size);
        // The radius is 0.4 of the side because the kept circle's diameter is 0.8 of it: 76.8
        // pixels for a 192 icon.
        const float mid = size / 2.0f, kept = 0.4f * size;
        int white = 0, dark = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint32_t p = im.pixel(x, y);
                ASSERT_EQ(Image::alpha(p), 255) << x << "," << y;
                const int r = p >> 24, g = (p >> 16) & 0xFF, b = (p >> 8) & 0xFF;
                // Cloth is told by hue, not by an exact colour, so its shading may vary: green
                // must lead red by more than 40 and also exceed blue.
                const bool cloth = g > r + 40 && g > b;
                // Adding 0.5 measures from the pixel's centre, which makes the test symmetric
                // about the middle of an even-sided icon.
                if (std::hypot(x + 0.5f - mid, y + 0.5f - mid) > kept) {
                    ASSERT_TRUE(cloth) << "not cloth outside the kept circle at " << x << "," << y << " of " << size;
                }
                if (r > 200 && g > 200 && b > 200) ++white;
                if (r < 40 && g < 40 && b < 40) ++dark;
            }
        }
        // The counts scale with the area so that one rule serves both sizes: at 192 more than 737
        // near-white pixels and more than 184 near-black ones.
        EXPECT_GT(white, size * size / 50) << "the white balls";
        EXPECT_GT(dark, size * size / 200) << "the black ball";
    }
    EXPECT_EQ(alphaAt(art::appIcon(192), 0, 0), 0);
}

TEST(Pictures, ArrowPointsRight) {
    const Image im = art::arrow(60, 40);
    EXPECT_EQ(alphaAt(im, 54, 20), 255) << "the head reaches the right";
    EXPECT_EQ(alphaAt(im, 4, 4), 0);
    // Clear above the head near the right end, while the middle row is solid there: the head
    // narrows to a point instead of ending in a block.
    EXPECT_EQ(alphaAt(im, 55, 4), 0);
}

TEST(Pictures, SizesAreClampedToWhatATextureTakes) {
    const Image big = art::roundedRect(5000, 3, 1, 0xFFFFFFFF);
    EXPECT_EQ(big.w, 512);
    // A zero radius must still give a picture of at least one pixel, with storage that matches its
    // stated size.
    const Image none = art::circle(0, 0xFFFFFFFF);
    EXPECT_GE(none.w, 1);
    EXPECT_EQ(none.rgba.size(), static_cast<std::size_t>(none.w) * none.h);
}

// --- animations ----------------------------------------------------------------

void expectSameSize(const std::vector<Image>& frames, std::size_t count, int w, int h) {
    // A fatal assertion is allowed here because the helper returns void. The count is checked
    // before the sizes of the single frames.
    ASSERT_EQ(frames.size(), count);
    for (const Image& f : frames) {
        EXPECT_EQ(f.w, w);
        EXPECT_EQ(f.h, h);
    }
}

TEST(Animations, CaptureShrinksAndFadesIntoThePocket) {
    for (bool black : {false, true}) {
        const auto frames = art::captureFrames(black, 20);
        expectSameSize(frames, 12, 40, 40);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            EXPECT_LT(totalAlpha(frames[i]), totalAlpha(frames[i - 1])) << "frame " << i;
        }
        EXPECT_EQ(alphaAt(frames.front(), 20, 20), 255);
        // Falling from frame to frame is not enough: the last frame must keep less than a tenth of
        // the first one's alpha.
        EXPECT_LT(totalAlpha(frames.back()), totalAlpha(frames.front()) / 10);
    }
    EXPECT_NE(art::captureFrames(false, 20)[0].rgba, art::captureFrames(true, 20)[0].rgba);
}

TEST(Animations, ScoreBurstGrowsAndFades) {
    const auto frames = art::scoreEffectFrames(128);
    expectSameSize(frames, 12, 128, 128);
    // The ring moves outwards: the outer band is empty first, lit later.
    auto bandAlpha = [](const Image& im) {
        long sum = 0;
        // Samples the middle row from 44 to 55 pixels right of the centre at 64, a strip that the
        // ring reaches only once it has grown.
        for (int x = 64 + 44; x < 64 + 56; ++x) sum += Image::alpha(im.pixel(x, 64));
        return sum;
    };
    EXPECT_EQ(bandAlpha(frames[0]), 0);
    EXPECT_GT(bandAlpha(frames[6]), 0);
    EXPECT_LT(totalAlpha(frames.back()), totalAlpha(frames[3]) / 4);
}

TEST(Animations, StarAgesOverFiveFrames) {
    const auto frames = art::starFrames(32);
    expectSameSize(frames, 5, 64, 64);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(totalAlpha(frames[i]), totalAlpha(frames[i - 1])) << "frame " << i;
        EXPECT_LT(brightness(frames[i].pixel(32, 32)), brightness(frames[i - 1].pixel(32, 32))) << "frame " << i;
    }
    // The total alpha falls while the centre stays at 255, so the fading must come from elsewhere
    // in the picture and the star itself ages by darkening.
    for (const Image& f : frames) EXPECT_EQ(alphaAt(f, 32, 32), 255) << "the star itself stays solid";
}

TEST(Animations, ChangeEffectsDifferByKindAndFade) {
    const art::ChangeKind kinds[] = {art::ChangeKind::MultiplierUp, art::ChangeKind::BlackLost,
                                     art::ChangeKind::BlackGained};
    std::vector<std::vector<Image>> all;
    for (art::ChangeKind k : kinds) {
        all.push_back(art::changeEffectFrames(k, 96));
        // This reference points into all and may dangle after the next push_back moves the
        // elements, so it is taken afresh on each pass.
        const auto& frames = all.back();
        expectSameSize(frames, 10, 96, 96);
        EXPECT_GT(totalAlpha(frames.front()), 0);
        EXPECT_LT(totalAlpha(frames.back()), totalAlpha(frames.front()));
    }
    EXPECT_NE(all[0][2].rgba, all[1][2].rgba);
    EXPECT_NE(all[1][2].rgba, all[2][2].rgba);
}

TEST(HelpPictures, FourDistinctPanelsWithClearRoundedCorners) {
    const art::HelpGesture gestures[] = {art::HelpGesture::SmallTurn, art::HelpGesture::NormalTurn,
                                         art::HelpGesture::BigTurn, art::HelpGesture::Shot};
    std::vector<Image> pages;
    for (art::HelpGesture g : gestures) {
        pages.push_back(art::helpPicture(g));
        const Image& im = pages.back();
        EXPECT_EQ(im.w, 512);
        EXPECT_EQ(im.h, 384);
        EXPECT_EQ(alphaAt(im, 0, 0), 0);
        EXPECT_EQ(alphaAt(im, 511, 383), 0);
        EXPECT_EQ(alphaAt(im, 256, 192), 255);
        EXPECT_EQ(alphaAt(im, 256, 2), 255);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (std::size_t j = i + 1; j < pages.size(); ++j) EXPECT_NE(pages[i].rgba, pages[j].rgba);
    }
}

TEST(HelpPictures, TheirSizeIsKnownWithoutDrawingThem) {
    // The fractional scales matter most: the announced size must round and limit in the same way
    // as the drawing does.
    for (float scale : {1.0f, 1.5f, 2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        int w = 0, h = 0;
        art::helpPictureSize(scale, w, h);
        Image drawn = art::helpPicture(art::HelpGesture::SmallTurn, scale);
        EXPECT_EQ(w, drawn.w);
        EXPECT_EQ(h, drawn.h);
    }
}

TEST(HelpPictures, DrawnAtTwiceTheScaleAreTheSamePictureSharper) {
    Image one = art::helpPicture(art::HelpGesture::Shot);
    Image two = art::helpPicture(art::HelpGesture::Shot, 2);
    ASSERT_EQ(two.w, 1024);
    ASSERT_EQ(two.h, 768);
    EXPECT_EQ(alphaAt(two, 0, 0), 0);
    EXPECT_EQ(alphaAt(two, 512, 384), 255);
    // Each pixel of the small picture is close to the average of its four in the large one.
    auto channel = [](const Image& im, int x, int y, int shift) {
        return static_cast<int>((im.rgba[static_cast<std::size_t>(y) * im.w + x] >> shift) & 0xFF);
    };
    long long off = 0, n = 0;
    // Looking at every seventh pixel both ways keeps the test quick and still compares 12,210
    // channel values. Alpha is left out.
    for (int y = 0; y < one.h; y += 7)
        for (int x = 0; x < one.w; x += 7)
            for (int shift : {24, 16, 8}) {
                // Pixel (x, y) of the small picture covers columns 2x and 2x + 1 and rows 2y and
                // 2y + 1 of the large one: (7, 14) covers columns 14 to 15 and rows 28 to 29.
                int avg = (channel(two, 2 * x, 2 * y, shift) + channel(two, 2 * x + 1, 2 * y, shift) +
                           channel(two, 2 * x, 2 * y + 1, shift) + channel(two, 2 * x + 1, 2 * y + 1, shift)) / 4;
                off += std::abs(avg - channel(one, x, y, shift));
                ++n;
            }
    // The mean difference is tested, not the worst one, since edges and fine strokes may differ
    // more at single pixels.
    EXPECT_LT(static_cast<double>(off) / static_cast<double>(n), 6.0) << "the same drawing";
}

// Start-up draws large pictures a band of rows at a time: each band must
// give the pixels of the whole picture, whatever the band's height or scale.
struct BandCase {
    const char* name;
    // Called once for the whole picture and once per band, so it must draw the same thing on each
    // call.
    std::function<Image()> draw;
};

class BandedPicture : public testing::TestWithParam<BandCase> {};

TEST_P(BandedPicture, IsThePictureDrawnWhole) {
    const Image whole = GetParam().draw();
    // The 384 rows of the help picture split evenly into 8 bands of 48, while 13 leaves a last
    // band of only 7 rows, so both a full and a cut-off final band are tried.
    for (int rows : {48, 13}) {
        Image banded{whole.w, whole.h, std::vector<uint32_t>(whole.rgba.size(), 0)};
        for (int from = 0; from < whole.h; from += rows) {
            // The band limits whatever is drawn while this object lives. It must exist before
            // draw() is called and ends with the loop pass, so the next band starts clean; the
            // whole picture above is drawn before any band exists.
            art::RowBand only(from, from + rows);
            const Image band = GetParam().draw();
            // The band picture keeps the full size, so the same index serves both. Only its own
            // rows are copied, and the minimum stops the last band at the picture's end: from 377,
            // rows 377 to 383 of 384.
            for (int i = from * whole.w; i < std::min(from + rows, whole.h) * whole.w; ++i) banded.rgba[i] = band.rgba[i];
            // Copying hides anything drawn outside the band, so the first band is also checked
            // directly: its bottom row must be untouched.
            if (from == 0 && whole.h > rows) {
                EXPECT_EQ(band.pixel(whole.w / 2, whole.h - 1), 0u) << "drawn past its band";
            }
        }
        EXPECT_EQ(banded.rgba, whole.rgba) << rows << " rows a band";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BandedPicture,
    testing::Values(BandCase{"help", [] { return art::helpPicture(art::HelpGesture::SmallTurn); }},
                    BandCase{"helpAtOneAndAHalf", [] { return art::helpPicture(art::HelpGesture::Shot, 1.5f); }},
                    BandCase{"gear", [] { return art::gear(128); }},
                    BandCase{"panel", [] { return art::roundedRect(320, 450, 24, 0x20303AFF); }},
                    BandCase{"ball", [] { return art::ball(112, art::kBlackBallColor); }}),
    [](const testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });

TEST(Pictures, AreTheSameEveryTime) {
    EXPECT_EQ(art::helpPicture(art::HelpGesture::Shot).rgba, art::helpPicture(art::HelpGesture::Shot).rgba);
    EXPECT_EQ(art::feltTile(128).rgba, art::feltTile(128).rgba);
    EXPECT_EQ(art::starFrames(32)[2].rgba, art::starFrames(32)[2].rgba);
}

}  // namespace
