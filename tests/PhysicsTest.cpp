// The physics layer over Box2D: bodies and colliders as components, callbacks
// after the step to both sides, ray casts, active flags, and the table's feel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "table/TableController.h"

using namespace platform;

namespace {

// Logs each callback as a word and the other object's name, so that a test can compare the order
// of events as plain text.
struct Recorder {
    GameObject* gameObject = nullptr;
    std::vector<std::string> log;
    Vec2 relVel;
    void onContactBegin(Contact& c) {
        log.push_back("begin " + c.other->name);
        // Holds the value of the latest contact only; a further contact overwrites it.
        relVel = c.relativeVelocity;
    }
    void onContactEnd(Contact& c) { log.push_back("end " + c.other->name); }
    void onTriggerEnter(Collider& c) { log.push_back("enter " + c.gameObject->name); }
    void onTriggerExit(Collider& c) { log.push_back("exit " + c.gameObject->name); }
};

// Makes a circle that stays fixed unless it is dynamic, in which case it gets a body of mass 1.
// The restitution of 1 keeps the speed in a hit, which the velocity checks rely on.
GameObject& disc(Scene& s, const std::string& name, Vec2 p, float r, bool dynamic, bool trigger = false) {
    auto& o = s.create(name);
    o.setPosition(Vec3{p.x, p.y, 0});
    if (dynamic) {
        auto& b = o.add<Body>();
        b.mass = 1;
        // Box2D tests bullet bodies along their whole path against other moving bodies too, so a
        // fast disc does not jump over a small one between two steps.
        b.bullet = true;
    }
    auto& c = o.add<Collider>();
    c.radius = r;
    c.isTrigger = trigger;
    c.restitution = 1;
    o.add<Recorder>();
    return o;
}

TEST(Physics, ContactsReachBothObjectsAfterTheStepWithTheirRelativeVelocity) {
    support::Harness h;
    auto& a = disc(h.scene(), "a", {0, 0}, 10, true);
    auto& b = disc(h.scene(), "b", {100, 0}, 10, true);
    h.step();
    a.get<Body>()->setVelocity({300, 0});
    // The centres are 100 apart and the radii add up to 20, so at 300 units a second the discs
    // meet after 80 / 300, about 0.27 s.
    ASSERT_TRUE(h.runUntil([&] { return !a.get<Recorder>()->log.empty(); }, 1));
    EXPECT_EQ(a.get<Recorder>()->log.front(), "begin b");
    EXPECT_EQ(b.get<Recorder>()->log.front(), "begin a");
    // Each side gets the velocity as seen from itself, its own minus the other's, so the two
    // values have opposite signs.
    EXPECT_NEAR(a.get<Recorder>()->relVel.x, 300, 1);
    EXPECT_NEAR(b.get<Recorder>()->relVel.x, -300, 1);
    h.run(0.5f);
    EXPECT_EQ(a.get<Recorder>()->log.back(), "end b");
    // With equal masses a head-on elastic hit passes nearly all of the 300 on to b; the limit of
    // 250 leaves room for losses in the solver.
    EXPECT_GT(b.get<Body>()->velocity().x, 250) << "an elastic hit hands the speed on";
}

TEST(Physics, TriggersReportEnterAndExitAndNeverPush) {
    support::Harness h;
    auto& ball = disc(h.scene(), "ball", {0, 0}, 10, true);
    auto& zone = disc(h.scene(), "zone", {100, 0}, 20, false, true);
    h.step();
    ball.get<Body>()->setVelocity({400, 0});
    h.run(1.0f);
    // The zone is touched while the centres are within 30 units, from x = 70 to x = 130. The whole
    // log is compared, so a repeated enter or exit would fail as well.
    std::vector<std::string> want{"enter zone", "exit zone"};
    EXPECT_EQ(ball.get<Recorder>()->log, want);
    EXPECT_EQ(zone.get<Recorder>()->log.front(), "enter ball");
    EXPECT_NEAR(ball.get<Body>()->velocity().x, 400, 1);
}

// No step runs in this test: new shapes, switched groups and the raycastable flag must all count
// for the very next ray.
TEST(Physics, RaysHitSensorsSkipTheCasterAndSwitchedOffGroups) {
    support::Harness h;
    auto& me = disc(h.scene(), "me", {0, 0}, 10, true);
    auto& group = h.scene().create("group");
    auto& area = h.scene().create("area", &group);
    area.setPosition(Vec3{100, 0, 0});
    auto& c = area.add<Collider>();
    c.shape = Collider::Shape::Box;
    c.size = {20, 20};
    c.isTrigger = true;
    // The ray starts inside me, which would be hit at distance 0 if it were not passed as the
    // object to skip. The box is 20 wide around x = 100, so its near face is at 90.
    auto hit = raycast({0, 0}, {1, 0}, kRayUnbounded, &me);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, &area);
    EXPECT_NEAR(hit.distance, 90, 0.01);
    EXPECT_NEAR(hit.point.x, 90, 0.01);
    // From inside a shape: that shape, at distance 0.
    auto inside = raycast({105, 3}, {0, -1});
    EXPECT_EQ(inside.object, &area);
    EXPECT_EQ(inside.distance, 0);
    // Switching off the parent is enough to take the child's collider out of the rays' reach.
    group.setActive(false);
    EXPECT_FALSE(raycast({0, 0}, {1, 0}, kRayUnbounded, &me));
    group.setActive(true);
    // The box is back, but its face at 90 lies beyond the ray's length of 50.
    EXPECT_FALSE(raycast({0, 0}, {1, 0}, 50, &me)) << "beyond the ray's length";
    c.raycastable = false;
    EXPECT_FALSE(raycast({0, 0}, {1, 0}, kRayUnbounded, &me));
}

TEST(Physics, SwitchedOffCollidersStopCollidingAndDestroyedObjectsLeaveTheWorld) {
    support::Harness h;
    auto& ball = disc(h.scene(), "ball", {0, 0}, 10, true);
    auto& walls = h.scene().create("walls");
    auto& wall = h.scene().create("wall", &walls);
    wall.setPosition(Vec3{100, 0, 0});
    auto& wc = wall.add<Collider>();
    wc.shape = Collider::Shape::Box;
    wc.size = {20, 400};
    // The wall itself stays active; it is its parent that takes it out of the world.
    walls.setActive(false);
    h.step();
    ball.get<Body>()->setVelocity({600, 0});
    h.run(0.5f);
    // 0.5 s at 600 units a second is 300 units, while a standing wall would have stopped the ball
    // short of its face at x = 90.
    EXPECT_GT(ball.position().x, 200) << "through the switched-off wall";
    h.scene().destroy(&ball);
    h.step();
    walls.setActive(true);
    EXPECT_FALSE(raycast({-100, 0}, {1, 0}).object == nullptr);
    EXPECT_EQ(raycast({-100, 0}, {1, 0}).object, &wall);
}

TEST(Physics, ForcesLastOneStepAndRadiiChangeAtRunTime) {
    support::Harness h;
    auto& o = disc(h.scene(), "o", {0, 0}, 10, true);
    // Changed before the first step, and the velocity below is worked out with this mass: 3900 /
    // 60 / 0.5 = 130.
    o.get<Body>()->mass = 0.5f;
    h.step();
    o.get<Body>()->addForce({3900, 0});
    h.step();
    EXPECT_NEAR(o.get<Body>()->velocity().x, 3900 * (1 / 60.0f) / 0.5f, 0.5);
    h.step();
    // A force that stayed on would have doubled the velocity to 260 by now.
    EXPECT_NEAR(o.get<Body>()->velocity().x, 130, 0.5) << "no force in the next step";

    auto& t = disc(h.scene(), "t", {0, 300}, 5, false, true);
    h.step();
    // The ray starts 12 from the centre, outside the radius of 5, and runs past. With a radius of
    // 20 the same start lies inside the circle, and no step is needed for the change to count.
    EXPECT_FALSE(raycast({12, 300}, {0, 1}).object == &t);
    t.get<Collider>()->setRadius(20);
    EXPECT_EQ(raycast({12, 300}, {0, 1}).object, &t);
}

TEST(Physics, MovingAnObjectTeleportsItsBody) {
    support::Harness h;
    auto& o = disc(h.scene(), "o", {0, 0}, 10, true);
    h.step();
    o.setPosition(Vec3{-500, 50, 0});
    // The step would put the object back if the body had stayed at its old place. The ray then
    // confirms that the shape moved along too.
    h.step();
    EXPECT_NEAR(o.position().x, -500, 1e-3);
    EXPECT_EQ(raycast({-500, 100}, {0, -1}).object, &o);
}

// 1,000 strikes at random angles and powers up to 12 on the real table: no
// ball ever leaves the table (or its parking spot) and every shot rests.
TEST(Physics, TouchOnlyShapesMeetNoBallYetRaysAndOverlapsSeeThem) {
    support::Harness h;
    auto& ball = disc(h.scene(), "ball", {0, 0}, 10, true);
    auto& area = disc(h.scene(), "area", {60, 0}, 20, false, true);
    // The flag is set on the collider for an object without a body and on the body for the cue;
    // both ways are tested here.
    area.get<Collider>()->touchOnly = true;
    auto& wall = disc(h.scene(), "wall", {200, 0}, 20, false);
    auto& cue = disc(h.scene(), "cue", {0, 40}, 5, true, true);
    cue.get<Body>()->touchOnly = true;
    h.step();
    // A ray sees the nearer of the two worlds' shapes, and a point inside an area finds it.
    EXPECT_EQ(raycast({-100, 0}, {1, 0}, kRayUnbounded, &ball).object, &area);
    EXPECT_EQ(raycast({60, 0}, {1, 0}).object, &area);
    // Starts past the area, which ends at x = 80, so only the wall's near edge at 180 is left to
    // hit.
    EXPECT_EQ(raycast({120, 0}, {1, 0}).object, &wall);
    EXPECT_EQ(raycast({300, 0}, {-1, 0}).object, &wall) << "the balls' world wins where it is nearer";
    EXPECT_TRUE(overlap(*cue.get<Collider>(), *cue.get<Collider>()));
    // The centres are 40 apart and the radii add up to 15. After the move to y = 10 the distance
    // is 10, and the overlap is found without a step in between.
    EXPECT_FALSE(overlap(*cue.get<Collider>(), *ball.get<Collider>()));
    cue.setPosition(Vec3{0, 10, 0});
    EXPECT_TRUE(overlap(*cue.get<Collider>(), *ball.get<Collider>())) << "across the two worlds";
    // The ball rolls through the area without a trigger, and the touch-only cue never pushes it.
    ball.get<Body>()->setVelocity({300, 0});
    // At 300 units a second the ball touches the wall at x = 170 after about 0.6 s, having crossed
    // the whole area on the way.
    h.run(1.0f);
    for (const auto& e : ball.get<Recorder>()->log) EXPECT_EQ(e.find("area"), std::string::npos) << e;
    for (const auto& e : ball.get<Recorder>()->log) EXPECT_EQ(e.find("cue"), std::string::npos) << e;
    EXPECT_TRUE(area.get<Recorder>()->log.empty());
    // Also keeps the two loops above from passing merely because nothing was logged.
    EXPECT_FALSE(ball.get<Recorder>()->log.empty()) << "but it meets the wall";
}

TEST(TableFeel, RandomStrikesNeverLoseABallAndAlwaysComeToRest) {
    support::Harness h;
    // A fixed seed makes each run play the same strikes, so the shot number in a failure message
    // leads back to the same shot.
    platform::random::seed(12345);
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    auto& b = GameRecord::get();
    // The table is ready for a shot once the pause is lifted and three seconds have passed.
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5));
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    std::vector<GameObject*> balls{h.scene().find("BlackBall")};
    for (int i = 1; i <= 6; ++i) balls.push_back(h.scene().find("ball_" + std::to_string(i)));
    auto onTable = [](Vec2 p) { return std::abs(p.x) < 300 && std::abs(p.y) < 540; };
    // A ball out of play waits at x = -500, outside the table's bounds, so it needs a test of its
    // own. Its y is not checked.
    auto parked = [](Vec2 p) { return std::abs(p.x + 500) < 1e-3; };

    int shots = 0, longest = 0;
    for (int n = 0; n < 1000; ++n) {
        // Keep playing: an emptied table or a lost game is set back up.
        b.game.numBlackBall = 3;
        // resetLevel runs with the holds cleared, and the pause is cleared once more after it, so
        // that the next shot starts unpaused whatever the reset leaves behind.
        if (b.level.numActiveBall <= 0 || b.holds.onPause) {
            b.holds.onPause = false;
            b.holds.onShoot = false;
            b.level.numActiveBall = 6;
            logic.resetLevel();
            b.holds.onPause = false;
        }
        // The angle is drawn in tenths of a degree around the full circle and the power in
        // hundredths, from 0.5 up to about 12.
        float angle = static_cast<float>(platform::random::range(0, 3600)) / 10;
        float power = 0.5f + static_cast<float>(platform::random::range(0, 1151)) / 100;
        // The angle has to be set before setShoot, which strikes in the direction the cue has at
        // that moment.
        logic.myCue->setAngle(angle);
        logic.setShoot(power);
        int frames = 0;
        // The cap of 15 s only ends a shot that would never rest; the limit on the longest shot,
        // checked after the loop, is stricter at 12 s.
        while (b.holds.onShoot && frames < 60 * 15) {
            h.step();
            ++frames;
            // Positions are checked every tenth frame, six times a second, to keep a thousand
            // shots affordable.
            if (frames % 10 == 0)
                for (auto o : balls) {
                    Vec2 p = o->position().xy();
                    ASSERT_TRUE(onTable(p) || parked(p)) << o->name << " at " << p.x << "," << p.y << " shot " << n;
                    ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y));
                }
        }
        ASSERT_FALSE(b.holds.onShoot) << "shot " << n << " at power " << power << " never came to rest";
        longest = std::max(longest, frames);
        ++shots;
        h.run(0.35f);  // the evaluation hold-off and the black ball's return
    }
    EXPECT_EQ(shots, 1000);
    EXPECT_LT(longest, 60 * 12);
}

TEST(TableFeel, AFullPowerBreakSettlesWithinTenSeconds) {
    support::Harness h;
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    auto& b = GameRecord::get();
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5));
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    // No angle is set, so the strike goes the way the cue points at the start, towards the rack.
    logic.setShoot(9);
    EXPECT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 10));
}

}  // namespace

namespace {

// Path length of the black ball struck straight down the empty end of the table.
float travel(float power) {
    // Each call loads a fresh table, so a shot is not influenced by the one measured before it.
    support::Harness h;
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    auto& b = GameRecord::get();
    h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5);
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    logic.setTouchTurn(-180);  // from the rack towards the empty end
    logic.setShoot(power);
    auto& black = *h.scene().find("BlackBall");
    // Adds up the movement from frame to frame, so that the way back after a cushion counts too;
    // the distance between start and end would hide it.
    float path = 0;
    platform::Vec2 last = black.position().xy();
    for (int i = 0; i < 60 * 12; ++i) {
        h.step();
        if (!b.holds.onShoot) break;  // closed: a foul puts the ball back on its spot
        platform::Vec2 now = black.position().xy();
        if (now.x > -400) path += platform::distance(last, now);  // not a parked ball
        last = now;
    }
    return path;
}

// The limits are one-sided: the soft touch has only an upper bound and the two firm strikes only a
// lower one, so a change of friction or of the strike's force can break one end while the other
// still passes.
TEST(TableFeel, TheRulersRangeGoesFromSoftToFirm) {
    // A finger reaches about power 0.5 to 3.5 on the ruler.
    EXPECT_LT(travel(1.0f), 150) << "a soft touch rolls a few ball widths";
    EXPECT_GT(travel(3.4f), 550) << "a long drag runs down the table and most of the way back";
    EXPECT_GT(travel(5.0f), 800) << "the keyboard's default power comes back up to the rack";
}

}  // namespace
