// The points rules: one function each, shared by the score, the popup's text
// and the winner screen.
#include <gtest/gtest.h>

#include "game/Scoring.h"

namespace {

TEST(Scoring, MultiBallBonus) {
    struct Case {
        int balls, price, difficulty, want;
    } cases[] = {
        {3, 15, 1, 120},  // three balls on Normal level 1
        {2, 18, 0, 46},   // two balls on Easy level 3
        {2, 20, 2, 150},  // Hard triples the step
        {1, 15, 1, 0},    // one ball is no multi-ball shot
        {0, 15, 1, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(scoring::multiBallBonus(c.balls, c.price, c.difficulty), c.want)
            << c.balls << " balls, price " << c.price << ", difficulty " << c.difficulty;
}

TEST(Scoring, CapturePointsAndWinBonus) {
    EXPECT_EQ(scoring::capturePoints(15, 3, true), 45);
    EXPECT_EQ(scoring::capturePoints(15, 3, false), 15);
    EXPECT_EQ(scoring::winBonus(2, 100), 200);
    EXPECT_EQ(scoring::winBonus(0, 100), 0);
}

// Inputs a hand-edited file could carry (a difficulty of 1000000000, counts
// at the top of the int range): no overflow, the result held at the ceiling.
TEST(Scoring, ExtremeInputsStayWithinTheCeilingWithoutOverflow) {
    const int top = 2147483647, ceiling = 100000000;
    EXPECT_EQ(scoring::multiBallBonus(6, 45, 1000000000), ceiling);
    EXPECT_EQ(scoring::multiBallBonus(top, top, top), ceiling);
    EXPECT_EQ(scoring::capturePoints(45, top, true), ceiling);
    EXPECT_EQ(scoring::winBonus(top, 300), ceiling);
    EXPECT_EQ(scoring::winBonus(-3, 300), 0);
    int score = ceiling - 10;
    scoring::addPoints(score, 45);
    EXPECT_EQ(score, ceiling);
    score = top;
    scoring::addPoints(score, top);
    EXPECT_EQ(score, ceiling);
    score = 120;
    scoring::addPoints(score, 45);
    EXPECT_EQ(score, 165) << "ordinary scores are untouched";
}

TEST(Scoring, SpareBallThresholdsArePassedOnceEach) {
    EXPECT_EQ(scoring::kSpareBallScores, (std::array<int, 2>{1500, 2500}));
    EXPECT_TRUE(scoring::crossed(1500, 1499, 1500));
    EXPECT_TRUE(scoring::crossed(1500, 1400, 2600));
    EXPECT_FALSE(scoring::crossed(1500, 1500, 1600)) << "already passed at the last check";
    EXPECT_FALSE(scoring::crossed(2500, 1400, 2499));
}

}  // namespace
