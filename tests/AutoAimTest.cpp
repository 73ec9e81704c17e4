// The built-in player's choice of shot.
#include <gtest/gtest.h>

#include <cmath>

#include "app/AutoAim.h"

namespace {

using platform::Vec2;

app::AimTable table(Vec2 black, std::vector<Vec2> whites) {
    app::AimTable t;
    t.black = black;
    t.whites = std::move(whites);
    t.pockets = {{-240, -480}, {240, -480}, {-240, 0}, {240, 0}, {-240, 480}, {240, 480}};
    return t;
}

TEST(AutoAim, AStraightShotIntoTheCornerAimsAtTheGhostBall) {
    auto t = table({0, 0}, {{120, 240}});  // on the diagonal to the top-right pocket
    auto s = app::chooseShot(t);
    ASSERT_TRUE(s.clear);
    EXPECT_EQ(s.ball, 0);
    EXPECT_EQ(s.pocket, 5);
    EXPECT_NEAR(s.angleDeg, std::atan2(480.0, 240.0) * 57.29578, 0.5);
}

TEST(AutoAim, ABlockedLineIsPassedOverForAClearOne) {
    // The first ball's way to every pocket near it is blocked by the second.
    auto t = table({0, -300}, {{0, 100}, {0, 160}, {-150, -380}});
    auto s = app::chooseShot(t);
    ASSERT_TRUE(s.clear);
    EXPECT_TRUE(app::pathClear(t.black, t.whites[static_cast<size_t>(s.ball)], t.whites, 19.5f, s.ball));
}

TEST(AutoAim, WithNoCleanShotHitsTheNearestBallFull) {
    // Ball packed in a row between the black ball and the pockets' lines.
    auto t = table({0, -100}, {{0, 100}, {0, 140}});
    t.pockets = {{0, 400}};
    auto s = app::chooseShot(t);
    EXPECT_FALSE(s.clear);
    EXPECT_EQ(s.ball, 0);
    EXPECT_NEAR(s.angleDeg, 90, 0.01);
}

TEST(AutoAim, PathClearMeasuresAgainstTwoRadii) {
    std::vector<Vec2> others = {{0, 38}};
    EXPECT_FALSE(app::pathClear({-100, 0}, {100, 0}, others, 19.5f));
    others = {{0, 40}};
    EXPECT_TRUE(app::pathClear({-100, 0}, {100, 0}, others, 19.5f));
    EXPECT_TRUE(app::pathClear({-100, 0}, {100, 0}, {{0, 0}}, 19.5f, 0)) << "the target ball itself is skipped";
}

}  // namespace
