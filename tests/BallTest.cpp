// Ball rules on the real table: break scatter, aim help, magnet bend,
// contact sounds and capture by a pocket.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "game/SceneIds.h"
#include "table/Ball.h"
#include "table/Pocket.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "table/TableController.h"

using namespace platform;

namespace {

class BallRules : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();
    void SetUp() override {
        platform::random::seed(3);
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        // Waits until the opening pause is over and the clock has passed 3, so the tests act on a
        // table that is ready for play.
        h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5);
    }
    GameObject& obj(const std::string& n) { return *h.scene().find(n); }
    // Index 0 is the black ball and 1 to 6 are the white ones, the numbering used throughout these
    // tests.
    Ball& ball(int i) { return *obj(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i)).get<Ball>(); }
    Body& body(int i) { return *ball(i).gameObject->get<Body>(); }
    // Only ball 1 stays on the table, at p; the table as during a shot.
    void alone(Vec2 p) {
        // With the touch colliders off and the other white balls hidden, nothing but the table
        // itself can get in the way of ball 1.
        obj("touchColliders").setActive(false);
        for (int i = 2; i <= 6; ++i) ball(i).hideOn();
        ball(1).gameObject->setPosition(Vec3{p.x, p.y, 0});
        h.step();
    }
};

TEST_F(BallRules, TheBreakScattersEachWhiteBallOncePerSetBallOn) {
    b.level.numShoot = 1;
    alone({0, 0});
    // Straight down at 200. After the scatter neither component may be negative, so the ball has
    // certainly been turned, while its speed stays the same.
    body(1).setVelocity({0, -200});
    ball(1).fixedUpdate();
    Vec2 v = body(1).velocity();
    EXPECT_TRUE(ball(1).firstShoot);
    EXPECT_GE(v.x, 0);
    EXPECT_GE(v.y, 0);
    EXPECT_NEAR(v.length(), 200, 0.01) << "same speed, new direction";
    body(1).setVelocity({-150, 0});
    ball(1).fixedUpdate();
    EXPECT_EQ(body(1).velocity(), (Vec2{-150, 0})) << "scattered once only";
    // setBallOn() arms the scatter again, so the next fixedUpdate() turns the leftward velocity to
    // the right or straight up.
    ball(1).setBallOn();
    ball(1).fixedUpdate();
    EXPECT_GE(body(1).velocity().x, 0);
}

TEST_F(BallRules, NoAimHelpOnTheBreakAndAChanceOfHundredAlwaysHelps) {
    auto target = obj("lunka_1target").position().xy();
    Vec2 start{-150, 400};
    b.levels.chance[1] = 100;
    // Whether help is given depends on a chance, so one success proves little; at 100 it must come
    // in all 20 rounds.
    for (int n = 0; n < 20; ++n) {
        b.level.numShoot = 2;
        alone(start);
        // Both flags are cleared by hand, because the ball is evaluated once per contact and would
        // otherwise skip the later rounds.
        ball(1).onHelp = false;
        ball(1).isPause = false;
        body(1).setVelocity(Vec2{-96, 80}.normalized() * 300);
        ball(1).fixedUpdate();
        Vec2 want = (target - start).normalized() * 300;
        ASSERT_NEAR(body(1).velocity().x, want.x, 0.5) << n;
        ASSERT_NEAR(body(1).velocity().y, want.y, 0.5) << n;
        EXPECT_TRUE(ball(1).onHelp);
        EXPECT_TRUE(b.level.firstShoot);
    }
    // Evaluated once per contact: the next step leaves the ball alone.
    body(1).setVelocity({0, 300});
    ball(1).fixedUpdate();
    EXPECT_EQ(body(1).velocity(), (Vec2{0, 300}));
}

TEST_F(BallRules, TheThreeHundredUnitLimitHoldsOnNormalAndHardOnly) {
    struct Case {
        int diff;
        bool helped;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    auto target = obj("lunka_1target").position().xy();
    Vec2 start{0, 100};  // ~457 units from the target
    for (auto c : cases) {
        b.settings.isDiff = c.diff;
        b.levels.chance[1] = 100;
        b.level.numShoot = 2;
        alone(start);
        ball(1).onHelp = false;
        ball(1).isPause = false;
        ball(1).isCenter = false;
        Vec2 off = (target - start).normalized();
        // The heading is pushed slightly to the side, which changes the x speed by several units.
        // That is well above the 0.5 tolerance used below, so a corrected shot can be told from an
        // untouched one.
        Vec2 v = Vec2{off.x + 0.03f, off.y}.normalized() * 300;
        body(1).setVelocity(v);
        ball(1).fixedUpdate();
        // The ray must have found the target in each case. Otherwise "not helped" could simply
        // mean the ball was aimed past it.
        ASSERT_EQ(ball(1).hit.object, &obj("lunka_1target")) << c.diff;
        bool helped = std::abs(body(1).velocity().x - off.x * 300) < 0.5f;
        EXPECT_EQ(helped, c.helped) << "difficulty " << c.diff;
    }
}

TEST_F(BallRules, TheMagnetBendsAtTheFourthCushionContactEnd) {
    b.level.numShoot = 2;
    alone({-200, 440});
    auto& hole = obj("lunka_1");
    Ball& w = ball(1);
    w.onMagnet = true;
    w.holeClip = &hole;
    Contact c;
    c.other = &obj("rail");
    ASSERT_EQ(c.other->tag, "Stol");
    // The first three contacts only count and leave the velocity alone. The fourth turns it
    // towards the hole at the same speed and sets the counter back to 0.
    for (int k = 1; k <= 3; ++k) {
        body(1).setVelocity({300, 0});
        w.onContactEnd(c);
        EXPECT_EQ(body(1).velocity(), (Vec2{300, 0})) << k;
    }
    w.onContactEnd(c);
    Vec2 v = body(1).velocity();
    EXPECT_NEAR(v.length(), 300, 0.01);
    EXPECT_LT(v.x, 300) << "bent towards the hole";
    EXPECT_GT(v.y, 0);
    EXPECT_EQ(w.magnetSteps, 0);
}

TEST_F(BallRules, AStrikeMarksTheBallsWhoseCentreTheCueAimsAtWhereverTheCueWasLeft) {
    // marked[0] stands for the black ball and is not checked. The third angle comes to about 90 +
    // 3.39 = 93.39 degrees, the direction of a point 338 up and 20 to the left.
    struct Case {
        float angle;
        std::array<bool, 7> marked;  // [1..6]
    } cases[] = {
        {90, {false, true, false, false, false, false, true}},  // ball 1 and, behind it, ball 6
        {91, {}},                                               // 5 units beside ball 1's centre: no mark
        {90 - static_cast<float>(std::atan2(-20.0, 338.0) * 180 / 3.14159265358979),
         {false, false, false, true, false, false, false}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.angle);
        // The scene is loaded anew for each angle, so marks from the strike before cannot carry
        // over.
        h.engine().loadSceneNow(game::scene::kTable);
        h.runUntil([&] { return !b.holds.onPause && !b.holds.onShoot && h.engine().time() > 3; }, 5);
        auto& cue = obj("myCue");
        cue.setPosition(Vec3{300, 300, 0});  // left anywhere: the aim line starts at the black ball
        cue.setAngle(c.angle);
        obj("gameLogic").get<TableController>()->setShoot(5);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(ball(i).isCenter, c.marked[static_cast<size_t>(i)]) << "ball " << i;
    }
}

TEST_F(BallRules, ContactVolumeFollowsTheSpeed) {
    struct Case {
        // Under 30 the volume is a flat 0.1. At 30 and 300 it is 0.0033 times the speed, giving
        // 0.099 and 0.99, so it dips slightly at 30, and 301 gives full volume.
        float v, vol;
    } cases[] = {{0, 0.1f}, {29.9f, 0.1f}, {30, 0.099f}, {300, 0.99f}, {301, 1}};
    for (auto c : cases) EXPECT_NEAR(Ball::contactVolume(c.v), c.vol, 1e-4) << c.v;
}

TEST_F(BallRules, ACapturedBallIsParkedCountedOnceAndScoresInTheStepThatCapturesIt) {
    auto& hole = *obj("lunka_2").get<Collider>();
    // The counters are set to known values so the effect of one capture can be read off: 6 active
    // balls become 5, and the other two go from 0 to 1 and from 0 to 10.
    b.level.numActiveBall = 6;
    b.level.numDoubleShoot = 0;
    b.level.numBlackBallContact = 0;
    int before = b.game.myScore;
    ball(3).onTriggerEnter(hole);
    EXPECT_GT(b.game.myScore, before) << "scored at once, not when the clip ends";
    int scored = b.game.myScore;
    // The same trigger is sent a second time; a ball already captured must not score or be counted
    // again.
    ball(3).onTriggerEnter(hole);
    EXPECT_EQ(b.game.myScore, scored);
    // Captured balls are parked off the table at x -500, ball 3 at y 150 and the black ball at y
    // 0, so these two do not overlap there.
    EXPECT_EQ(ball(3).gameObject->position().xy(), (Vec2{-500, 150}));
    EXPECT_TRUE(body(3).isKinematic());
    EXPECT_EQ(b.level.numActiveBall, 5);
    EXPECT_EQ(b.level.numDoubleShoot, 1);
    EXPECT_EQ(b.level.numBlackBallContact, 10);
    EXPECT_TRUE(b.holds.onEffectScore);
    auto& pocketPart = *obj("luza_2").get<Pocket>();
    EXPECT_TRUE(pocketPart.isAnimated());
    // The pocket's clip runs on after the scoring. Two more steps are allowed for its white ball
    // picture to be hidden.
    EXPECT_TRUE(h.runUntil([&] { return !pocketPart.isAnimated(); }, 2));
    h.step(2);
    EXPECT_FALSE(pocketPart.myWhite->activeSelf());

    ball(0).onTriggerEnter(hole);
    EXPECT_EQ(b.game.numBlackBall, 2);
    EXPECT_EQ(ball(0).gameObject->position().xy(), (Vec2{-500, 0}));
}

}  // namespace
