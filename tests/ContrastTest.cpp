// Every text the game draws against what stands behind it: at least 4.5:1
// (the usual rule for body text), see-through panels composed over what
// shows through them.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/TopListRow.h"
#include "platform/Math.h"
#include "scenes/Palette.h"
#include "table/AimGuide.h"
#include "table/screens/AimClearance.h"

namespace {

using platform::Color;
using namespace scenes;

// Computes the contrast ratio of each text colour with its background and compares it with the
// limit. Channels are first made linear, then weighted into a luminance, and two luminances give
// the ratio. Luminance ignores alpha, so a see-through colour has to go through over() before it
// is measured.
double channel(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
// The order of the arguments does not matter. White on black gives (1 + 0.05) / (0 + 0.05) = 21,
// and equal colours give 1.
double contrast(Color a, Color b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// `top` with its alpha over an opaque `under`.
Color over(Color top, Color under) {
    // Mixes the stored channel values, not the linear ones. The black pill with alpha 178 keeps
    // about 0.302 of the felt: 33, 123, 76 become 10, 37, 23.
    double a = top.a / 255.0;
    auto mix = [&](double t, double u) { return static_cast<std::uint8_t>(std::lround(t * a + u * (1 - a))); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}
// Integer division rounds down, 255 to 127, and the result is opaque whatever alpha came in.
Color halved(Color c) { return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2), 255}; }

constexpr Color kWindowBack{18, 22, 28, 255};   // the renderer's backdrop
constexpr Color kTableFelt{33, 123, 76, 255};   // the felt with the Double levels' tint

TEST(Contrast, EveryTextReadsAgainstWhatIsBehindIt) {
    const Color panel = over(kPanel, kFelt), bar = kBar;
    const Color row = over(TopListRow::kWhite, panel), rowDark = over(TopListRow::kBlack, panel);
    struct Case {
        const char* where;
        Color text, back;
    } cases[] = {
        {"window titles and labels", kInk, panel},
        {"dim notes on a window (version, privacy policy)", kInkDim, panel},
        {"gold figures on a window", kGoldFill, panel},
        {"a button", kInk, kControl},
        {"the main button", kInkDark, kGoldFill},
        {"a button that leads nowhere", kInkDim, kGrey},
        {"a button switched off", kInk, halved(kControl)},
        {"the chosen difficulty", kInk, kChosen},
        {"the world top's tab on show", kInk, kChosen},
        {"the world top's other tab", kInk, kControl},
        {"today's rule line", kInkDim, panel},
        {"\"Play today's table\" before the day's seed is in", kInk, halved(kControl)},
        {"the menu's title band", kInk, kFeltDark},
        {"the bar's captions", kInkDim, bar},
        {"the bar's multiplier", kGoldFill, bar},
        {"the bar's score and black balls", kInk, bar},
        {"points over a pocket, on their pill", kGoldFill, over(Color{0, 0, 0, 178}, kTableFelt)},
        {"the table's popup", kInk, over(kPanel, kTableFelt)},
        {"the first game's coach line", kInk, over(kPanel, kTableFelt)},
        {"the first game's coach line on the bare felt", kInk, over(kPanel, kFelt)},
        {"a marked rating row's score", kGoldFill, row},
        {"a marked rating row's number", kInkDim, row},
        {"a rating row's score", kGoldFill, rowDark},
        {"an end screen over the scrim", kInk, over(kPanel, over(kScrim, kTableFelt))},
    };
    for (auto& c : cases) EXPECT_GE(contrast(c.text, c.back), 4.5) << c.where;
}

// A popup or the points left over the aim fade, text and panel alike, to
// AimClearance::kTextFaded: the faded text over its faded panel over each felt.
TEST(Contrast, TextsFadedOverTheAimStillRead) {
    constexpr Color kTargetFelt{28, 115, 72, 255};
    const float a = AimClearance::kTextFaded;
    auto faded = [a](Color c) {
        c.a = static_cast<std::uint8_t>(std::lround(c.a * a));
        return c;
    };
    for (Color felt : {kTableFelt, kTargetFelt, kFelt}) {
        Color popup = over(faded(kPanel), felt), pill = over(faded(Color{0, 0, 0, 178}), felt);
        EXPECT_GE(contrast(over(faded(kInk), popup), popup), 4.5) << "the table's popup, felt " << int(felt.g);
        EXPECT_GE(contrast(over(faded(kGoldFill), pill), pill), 4.5) << "points on their pill, felt " << int(felt.g);
    }
}

// The aim guide's lines after the contact (the struck ball's, the black
// ball's) over their dark shade on each level type's felt: the white set on
// the tinted Double felt, the red set on the Target levels' bare felt; the
// struck line faded too, where a rule may still bend the ball.
TEST(Contrast, TheGuidesLinesAfterTheContactReadOnEveryFelt) {
    constexpr Color kTargetFelt{28, 115, 72, 255};  // the bare felt's base
    auto faded = [](Color c) {
        c.a = static_cast<std::uint8_t>(std::lround(c.a * AimGuide::kBendFade));
        return c;
    };
    auto withAlpha = [](Color c, std::uint8_t a) {
        c.a = a;
        return c;
    };
    struct Case {
        const char* what;
        Color line, felt;
    } cases[] = {
        {"the struck line, Double", kGuideAfterWhite, kTableFelt},
        {"the struck line faded, Double", faded(kGuideAfterWhite), kTableFelt},
        {"the black ball's line after, Double", withAlpha(kGuideAfterWhite, kGuideBlackAfterAlpha), kTableFelt},
        {"the struck line, Target", kGuideAfterRed, kTargetFelt},
        {"the struck line faded, Target", faded(kGuideAfterRed), kTargetFelt},
        {"the black ball's line after, Target", withAlpha(kGuideAfterRed, kGuideBlackAfterAlpha), kTargetFelt},
    };
    for (auto& c : cases) {
        Color shade = over(faded(kGuideShade), c.felt);  // the lighter of the shades under a line
        EXPECT_GE(contrast(over(c.line, shade), c.felt), 3.0) << c.what;
    }
}

}  // namespace
