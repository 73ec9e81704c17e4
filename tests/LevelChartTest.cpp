// The level chart: bar heights, the per-frame count into the total, the new
// level best, the close rules and the menu's drawing of one top-list line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "table/screens/LevelChart.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Builds by hand the part of the table scene that LevelChart needs: the chart under a canvas, nine
// score bars, nine best bars, three labels, an effect with an animator, and two recorders in place
// of the game logic and the sound player. A test fills GameRecord, calls the chart's methods,
// moves time on through h, then reads the widgets or counts the recorded messages.
class Chart : public ::testing::Test {
protected:
    void SetUp() override {
        // Language 0 must be set here because the tests compare whole English strings such as
        // "Total Score: 0420".
        GameRecord::get().setLanguage(0);
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        chart = &s.create("levelStat", &canvas);
        chart->setPosition(platform::Vec2{1080, 40});
        ls = &chart->add<LevelChart>();
        // Ten slots for nine levels: index 0 stays empty so that index i is level i, as in the
        // record's own lines.
        GameObject* bars[10]{};
        GameObject* tops[10]{};
        for (int i = 1; i <= 9; ++i) {
            bars[i] = &s.create("l" + std::to_string(i), chart);
            // Tests read these places back: the bars start at y -150, and the plus text is
            // expected 15 units above the top of its bar.
            bars[i]->setLocalPosition(platform::Vec2{i * 60.0f, -150});
            bars[i]->add<platform::Rect>() = {24, 0};
            // An odd colour that stands out, so a test can tell a bar the chart has recoloured
            // from one it left alone.
            bars[i]->add<platform::Image>().color = {1, 2, 3, 255};
            tops[i] = &s.create("l" + std::to_string(i) + "t", chart);
            tops[i]->add<platform::Rect>() = {24, 0};
            tops[i]->add<platform::Image>();
        }
        ls->l1 = bars[1], ls->l2 = bars[2], ls->l3 = bars[3], ls->l4 = bars[4], ls->l5 = bars[5];
        ls->l6 = bars[6], ls->l7 = bars[7], ls->l8 = bars[8], ls->l9 = bars[9];
        ls->l1t = tops[1], ls->l2t = tops[2], ls->l3t = tops[3], ls->l4t = tops[4], ls->l5t = tops[5];
        ls->l6t = tops[6], ls->l7t = tops[7], ls->l8t = tops[8], ls->l9t = tops[9];
        auto label = [&](const char* n) {
            auto& o = s.create(n, chart);
            o.add<platform::Text>();
            return &o;
        };
        ls->totalScore = label("totalScore");
        ls->bestResult = label("bestResult");
        ls->plusText = label("plusText");
        auto& fx = s.create("plusTextEffect", chart);
        anim = &fx.add<platform::Animator>();
        // The state's name must match the one the chart plays, since the new-best test looks for
        // it in current().
        anim->states.push_back({"TopAnim", 1, false, {}});
        ls->plusTextEffect = &fx;
        auto& logicObj = s.create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        ls->myGameLogic = &logicObj;
        auto& sndObj = s.create("soundMn");
        sound = &sndObj.add<support::MessageRecorder>();
        ls->effects = &sndObj;
        // One frame passes with every reference bound, before the test body runs. A new reference
        // in LevelChart must be bound above this line.
        h.step();
    }

    // Level `level` scored `score`, the game's total reaching `total`.
    void finish(int level, int score, int total) {
        // Writes only the level number, its score and the total. The level's entry in levelStat is
        // left alone, for the count itself stores it there.
        auto& b = GameRecord::get();
        b.game.numLevel = level;
        b.game.myScoreStat = score;
        b.game.myScore = total;
    }
    std::string total() const { return ls->totalScore->get<platform::Text>()->text; }
    float height(int i) const { return ls->statLine[i]->get<platform::Rect>()->height; }
    float topHeight(int i) const { return ls->statLineTop[i]->get<platform::Rect>()->height; }
    // Slides in and stops on the first frame of the count.
    void slideIn() {
        ls->showStatistic();
        // Waits for the slide by its tween, at most one second. A failed ASSERT here leaves only
        // this helper; the test goes on.
        ASSERT_TRUE(h.runUntil([&] { return platform::tween::runningOn(*chart) == 0; }, 1));
    }

    // The pointers below lead into the scene that h holds. They are not owned, and gtest makes a
    // new fixture for each test.
    support::Harness h;
    GameObject* chart = nullptr;
    LevelChart* ls = nullptr;
    platform::Animator* anim = nullptr;
    support::MessageRecorder* logic = nullptr;
    support::MessageRecorder* sound = nullptr;
};

TEST_F(Chart, BarHeightFollowsTheScoreUpToTheFullBar) {
    // The scale is 80 units for 300 points, so 12 points give 12 * 80 / 300 = 3.2. At 600 points
    // the bar reaches 160 and stays there for higher scores.
    EXPECT_FLOAT_EQ(ls->heightOf(300), 80);
    EXPECT_FLOAT_EQ(ls->heightOf(12), 3.2f);
    EXPECT_FLOAT_EQ(ls->heightOf(600), 160);
    EXPECT_FLOAT_EQ(ls->heightOf(900), 160);
}

TEST_F(Chart, ShowingDrawsTheGameAndTheBestLineAndSlidesIn) {
    auto& b = GameRecord::get();
    b.top.levelStatTop = b.top.levelStatTopFirst;  // the bot's line
    (*b.game.levelStat)[1] = 300;
    finish(2, 0, 300);
    ls->showStatistic();
    EXPECT_TRUE(ls->setPause);
    EXPECT_FLOAT_EQ(height(1), 80);
    // Level 1 has a score and takes the chart's colour; level 3 has none and keeps the colour from
    // SetUp.
    EXPECT_EQ(ls->statLine[1]->get<platform::Image>()->color, (platform::Color{249, 198, 132, 255}));
    EXPECT_EQ(ls->statLine[3]->get<platform::Image>()->color, (platform::Color{1, 2, 3, 255}));
    EXPECT_FLOAT_EQ(height(3), 0);
    // 64 units is what 240 points give on the same scale: 240 * 80 / 300.
    EXPECT_FLOAT_EQ(topHeight(3), 64);
    EXPECT_FLOAT_EQ(topHeight(8), 0);
    EXPECT_EQ(ls->bestResult->get<platform::Text>()->text, "HiScore: 1250");
    // A little longer than the 0.6 s slide, so the chart is at its resting place, x = -2.
    h.run(0.65f);
    EXPECT_NEAR(chart->position().x, -2, 0.01);
}

TEST_F(Chart, LevelScoreZeroShowsTheTotalAndPlusZeroAtOnce) {
    finish(3, 0, 420);
    slideIn();
    // With nothing to count, a single frame after the slide is enough for the final total and the
    // plus text.
    h.step();
    EXPECT_EQ(total(), "Total Score: 0420");
    ASSERT_TRUE(ls->plusText->activeSelf());
    EXPECT_EQ(ls->plusText->get<platform::Text>()->text, "+0");
    auto bar = ls->statLine[3]->localPosition();
    // The bar has no height here, so the text sits just 15 above its foot. The next test adds the
    // bar's height to that.
    EXPECT_EQ(ls->plusText->localPosition().xy(), (platform::Vec2{bar.x - 3, bar.y + 15}));
}

// The total starts at 110 - 10 = 100 and grows by 3 a frame: 103, 106, 109, 112. The count has
// then passed the level's 10 points, so the label is put right to 110. The bar keeps the height of
// the last step, 12, while the record and the plus text get the exact 10.
TEST_F(Chart, CountsInStepsOfThreeAFrameThenShowsTheFinalTotal) {
    finish(1, 10, 110);
    ls->showStatistic();
    std::vector<std::string> seen;
    for (int i = 0; i < 120; ++i) {
        h.step();
        // Keeps only changes of the label, so the result does not depend on how many frames the
        // slide takes. The first entry is the empty label before the count.
        if (seen.empty() || seen.back() != total()) seen.push_back(total());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Total Score: 0103", "Total Score: 0106", "Total Score: 0109",
                                              "Total Score: 0112", "Total Score: 0110"}));
    EXPECT_FLOAT_EQ(height(1), ls->heightOf(12));
    EXPECT_EQ((*GameRecord::get().game.levelStat)[1], 10);
    EXPECT_EQ(ls->plusText->get<platform::Text>()->text, "+10");
    EXPECT_NEAR(ls->plusText->localPosition().y, -150 + 15 + ls->heightOf(12), 1e-4);
}

TEST_F(Chart, TheBarStopsAtFullHeightWhileTheCountGoesOn) {
    // At 3 points a frame 900 points need 300 frames. The bar is full after 200 (600 points), the
    // total still moves at 250, and 310 frames are past the end.
    finish(2, 900, 900);
    slideIn();
    h.step(200);  // d = 600
    EXPECT_FLOAT_EQ(height(2), 160);
    std::string at600 = total();
    h.step(50);
    EXPECT_FLOAT_EQ(height(2), 160);
    EXPECT_NE(total(), at600);
    h.step(60);
    EXPECT_EQ(total(), "Total Score: 0900");
}

TEST_F(Chart, ANewBestNeedsMoreThanTheTopScoreOfTheLevel) {
    auto& b = GameRecord::get();
    // The order matters: the recorder and the animator are not reset between passes, so the score
    // that only equals the best must come first. After 121 the sound count would stay at 1.
    for (int score : {120, 121}) {
        b.top.levelStatTop[2] = 120;
        b.game.numNewRecord = 0;
        finish(2, score, score);
        // Called directly, without showStatistic, so the count runs with no slide before it. 121
        // points take 41 steps, well within the three seconds.
        ls->addScore();
        h.run(3);
        bool best = score > 120;
        EXPECT_EQ(sound->count("sndstars"), best ? 1 : 0) << score;
        EXPECT_EQ(b.game.numNewRecord, best ? 1 : 0) << score;
        EXPECT_EQ(anim->current() == "TopAnim", best) << score;
    }
}

TEST_F(Chart, CloseIsRefusedUntilOneAndAHalfSecondsAfterTheCount) {
    finish(1, 0, 0);
    slideIn();
    h.step();
    // Tried right after the count and again 1.4 s later, both too early. The last second of
    // waiting shows that a refused close is not kept and carried out later.
    ls->setOff();
    h.run(1.4f);
    ls->setOff();
    h.run(1);
    EXPECT_EQ(logic->count("showAd"), 0);
    EXPECT_NEAR(chart->position().x, -2, 0.01);
}

TEST_F(Chart, TwoCloseActionsInARowSendShowAdOnce) {
    finish(1, 0, 0);
    slideIn();
    // Just past the 1.5 s in which closing is refused; setPause turning false is the sign that it
    // is now allowed.
    h.run(1.6f);
    ASSERT_FALSE(ls->setPause);
    ls->setOff();
    ls->setOff();
    h.run(0.3f);
    // The first two calls fall in one frame and this one comes 0.3 s later. All three together
    // must send a single showAd, or the game logic would be told twice.
    ls->setOff();
    h.run(1);
    EXPECT_EQ(logic->count("showAd"), 1);
    // w is the full canvas width. The chart is put away two widths to the right, with its height
    // of 40 from SetUp unchanged.
    float w = 2 * platform::view::canvasHalfExtent().x;
    EXPECT_EQ(chart->position(), (platform::Vec3{2 * w, 40, 0}));
    EXPECT_FALSE(ls->plusText->activeSelf());
}

// Put away, the chart waits off the canvas in layout units whatever the
// window's size, so none of it shows over the next level's table.
TEST_F(Chart, PutAwayTheChartWaitsOffTheCanvasAtEveryWindowSize) {
    constexpr float kChartHalfWidth = 330;  // the table scene's chart is 660 wide
    struct Case {
        int w, h;
    } cases[] = {{270, 480}, {320, 568}, {540, 960}, {1080, 2400}, {1280, 1280}, {1920, 1080}};
    // One chart goes through all the sizes, so each pass slides in from the place where the
    // previous size parked it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        h.engine().app.screenWidth = c.w;
        h.engine().app.screenHeight = c.h;
        finish(1, 0, 0);
        slideIn();
        h.run(1.6f);
        ASSERT_FALSE(ls->setPause);
        ls->setOff();
        h.run(1);
        const float edge = platform::view::canvasHalfExtent().x;
        // The position is the chart's middle, so its left edge is what must clear the canvas. With
        // a half extent of 540 the chart parks at 4 * 540 = 2160 and its left edge is at 1830.
        EXPECT_GT(chart->position().x - kChartHalfWidth, edge) << "parked on the right, off the canvas";
        EXPECT_LT(chart->position().x, 4 * edge + 1) << "and near enough to slide in over 0.6 s";
    }
}

TEST_F(Chart, MenuLineDrawsWithoutMotionAndGivesMissingTopBarsFiveUnits) {
    auto& b = GameRecord::get();
    // Entries 1 to 9 are the levels. Entry 10 has no bar but counts in the sum: 60 + 120 + 240 +
    // 50 = 470, and 300 + 150 + 60 + 200 = 710 for the line drawn below.
    b.top.levelStatTop = {0, 60, 120, 240, 0, 0, 0, 0, 0, 0, 50};
    ls->showMenuStatistic({0, 300, 150, 60, 0, 0, 0, 0, 0, 0, 200});
    EXPECT_FLOAT_EQ(height(1), 80);
    EXPECT_FLOAT_EQ(height(3), 16);
    for (int i = 4; i <= 7; ++i) EXPECT_FLOAT_EQ(height(i), 0) << i;
    // Unlike a missing score, which leaves its bar at 0, a missing best is drawn here as a stub of
    // 5 units.
    for (int i = 4; i <= 7; ++i) EXPECT_FLOAT_EQ(topHeight(i), 5) << i;
    EXPECT_EQ(total(), "Total Score: 0710");
    EXPECT_EQ(ls->bestResult->get<platform::Text>()->text, "HiScore: 0470");
    // Still where SetUp put it: the menu's drawing starts no slide and does not set setPause.
    EXPECT_EQ(chart->position().x, 1080);
    EXPECT_FALSE(ls->setPause);
}

}  // namespace
