// Aim in one gesture: a finger that takes hold of the ghost ball (or the aim
// line by it) carries the aim with it, the cue turning at once; lifting
// leaves the aim there. Elsewhere a touch keeps its tap turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/sdl/ScriptRunner.h"
#include "scenes/Scenes.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "table/AimGuide.h"
#include "table/TableController.h"
#include "table/TouchAiming.h"

using platform::Vec2;

namespace {

constexpr float kRadToDeg = 57.29578f;

// The signed difference a - b of two angles in degrees, in (-180, 180].
float angleDiff(float a, float b) { return std::remainder(a - b, 360.0f); }

class GhostDrag : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();

    void SetUp() override {
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
        h.step();
    }
    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    AimGuide& guide() { return *logic().aimGuide->get<AimGuide>(); }
    float cueAngle() { return logic().myCue->angle(); }
    Vec2 px(Vec2 world) { return platform::view::worldToScreen(world); }
    // The direction from the black ball to a screen point, degrees.
    float towards(Vec2 screen) {
        Vec2 d = platform::view::screenToWorld(screen) - logic().myCue->position().xy();
        return std::atan2(d.y, d.x) * kRadToDeg;
    }
};

TEST_F(GhostDrag, AScriptedDragTurnsTheCue150DegreesInOneGestureWithTheFinger) {
    platform::sdl::Script script;
    ASSERT_TRUE(platform::sdl::ScriptRunner::load(support::sourceFile("tests/scripts/ghost-drag.script"), script));
    platform::sdl::ScriptRunner runner(std::move(script));
    float start = cueAngle();
    int moves = 0;
    float worst = 0;
    while (!runner.finished() && h.engine().unscaledTime() < 10) {
        runner.update(h.engine().unscaledTime());
        h.step();
        auto& in = h.engine().input;
        if (in.touchCount() == 1 && in.touch(0).phase == platform::TouchPhase::Moved) {
            ++moves;
            worst = std::max(worst, std::fabs(angleDiff(cueAngle(), towards(in.touch(0).position))));
        }
    }
    h.step(30);
    EXPECT_GE(moves, 10);
    EXPECT_LE(worst, 0.5f) << "the aim follows the finger";
    EXPECT_NEAR(angleDiff(cueAngle(), start), 150, 1.0f)
        << "one gesture turned the cue 150 degrees, and the aim stayed";
    Vec2 off = guide().contact.ghost - logic().myCue->position().xy();
    Vec2 dir = logic().myCue->right();
    EXPECT_NEAR(off.x * dir.y - off.y * dir.x, 0, 0.5f) << "the ghost ball stands on the new aim";
}

TEST_F(GhostDrag, ATouchOnTheGhostTurnsNothingUntilItMovesAndTheAimLineNearItTakesHoldToo) {
    Vec2 ghost = px(guide().contact.ghost);
    float start = cueAngle();
    // A tap on the ghost ball: no tap turn, no flick.
    h.touchDown(ghost.x + 20, ghost.y);
    h.step();
    h.touchUp(ghost.x + 20, ghost.y);
    h.step(3);
    EXPECT_FLOAT_EQ(cueAngle(), start);
    // Held on the aim line a little below the ghost and carried to the right.
    h.touchDown(ghost.x - 30, ghost.y - 90);
    h.step();
    Vec2 to{ghost.x + 150, ghost.y - 60};
    h.touchMove(to.x, to.y);
    h.step();
    EXPECT_NEAR(angleDiff(cueAngle(), towards(to)), 0, 0.5f);
    EXPECT_LT(angleDiff(cueAngle(), start), -20) << "turned to the right with the finger";
    h.touchUp(to.x, to.y);
    h.step(3);
    EXPECT_NEAR(angleDiff(cueAngle(), towards(to)), 0, 0.5f) << "lifting leaves the aim";
}

// The same finger on the same phone covers twice the pixels at twice the
// resolution: a touch as far from the ghost ball, in proportion to the
// window, takes hold of it at every size, and one well beside it does not.
TEST_F(GhostDrag, TheGhostBallsReachGrowsWithTheWindow) {
    struct Case {
        int w, h;
    } cases[] = {{540, 960}, {1080, 1920}, {1440, 3120}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        h.engine().app.screenWidth = c.w;
        h.engine().app.screenHeight = c.h;
        h.step(3);
        float k = static_cast<float>(c.w) / 540.0f;
        float start = cueAngle();
        Vec2 ghost = px(guide().contact.ghost);
        // Beside the ghost ball, across the aim line: 40 pixels of a 540 window.
        Vec2 dir = px(guide().contact.ghost) - px(logic().myCue->position().xy());
        dir = dir * (1 / dir.length());
        Vec2 side{-dir.y, dir.x};
        Vec2 near = ghost + side * (40 * k);
        h.touchDown(near.x, near.y);
        h.step();
        Vec2 to = ghost + side * (120 * k);
        h.touchMove(to.x, to.y);
        h.step();
        EXPECT_NEAR(angleDiff(cueAngle(), towards(to)), 0, 0.5f) << "the touch took hold of the ghost ball";
        h.touchUp(to.x, to.y);
        h.step(3);
        // Back where it was, then a touch twice the reach away keeps its own gesture.
        logic().myCue->setAngle(start);
        h.step(3);
        ghost = px(guide().contact.ghost);
        Vec2 far = ghost + side * (100 * k);
        h.touchDown(far.x, far.y);
        h.step();
        h.touchMove(far.x + 30 * k, far.y);
        h.step();
        EXPECT_GT(std::fabs(angleDiff(cueAngle(), towards(Vec2{far.x + 30 * k, far.y}))), 2)
            << "a touch well beside the ghost ball does not carry the aim";
        h.touchUp(far.x + 30 * k, far.y);
        h.step(3);
        logic().myCue->setAngle(start);
        h.step(3);
    }
}

// With no room for a ghost ball (the black ball against a cushion, or
// touching a white ball) a handle on the aim line takes hold of the aim the
// same way; on the cue's side when ahead would be off the table, where it
// turns the aim as the cue's butt would.
TEST_F(GhostDrag, WithNoGhostBallAHandleOnTheAimLineCarriesTheAim) {
    struct Case {
        const char* what;
        Vec2 black, white;
        float angle;
        bool behind;
    } cases[] = {
        {"against the side cushion, aimed into it", {240 - 19.5f, -100}, {-150, 0}, 0, true},
        {"touching a white ball", {0, -100}, {0, -61}, 90, false},
    };
    auto& logic = this->logic();
    auto white = logic.aimGuide->findChild("white");
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 2; i <= 6; ++i) logic.balls[static_cast<size_t>(i)]->setActive(false);
        logic.blackBall->setPosition({c.black.x, c.black.y, 0});
        logic.balls[1]->setPosition({c.white.x, c.white.y, 0});
        logic.myCue->setPosition({c.black.x, c.black.y, 0});
        logic.myCue->setAngle(c.angle);
        h.run(1.0f);
        ASSERT_FALSE(white->findChild("ghost")->activeInHierarchy()) << "no room for a ghost ball";
        auto handle = white->findChild("grabHandle");
        ASSERT_TRUE(handle->activeInHierarchy());
        EXPECT_EQ(guide().handleBehind(), c.behind);
        Vec2 at = handle->position().xy();
        EXPECT_LE(std::fabs(at.x), 240.0f) << "on the table";
        EXPECT_LE(std::fabs(at.y), 480.0f);
        Vec2 grab = px(at);
        h.touchDown(grab.x, grab.y);
        h.step();
        // A quarter turn round the black ball, carried by the handle.
        Vec2 ball = px(c.black);
        Vec2 off = grab - ball;
        Vec2 to = ball + Vec2{-off.y, off.x};
        h.touchMove((grab.x + to.x) / 2, (grab.y + to.y) / 2);
        h.step();
        h.touchMove(to.x, to.y);
        h.step();
        float want = towards(to) + (c.behind ? 180 : 0);
        EXPECT_NEAR(angleDiff(cueAngle(), want), 0, 0.5f) << "the aim follows the handle";
        h.touchUp(to.x, to.y);
        h.step(3);
        EXPECT_NEAR(angleDiff(cueAngle(), want), 0, 0.5f) << "and stays";
        EXPECT_FALSE(b.holds.onShoot);
    }
}

TEST_F(GhostDrag, ATouchAwayFromTheGhostKeepsItsTapTurn) {
    Vec2 ghost = px(guide().contact.ghost);
    float start = cueAngle();
    // Beside the rack, well clear of the ghost ball and the aim line: a left tap turn.
    h.touchDown(ghost.x - 150, ghost.y + 150);
    h.step();
    h.touchUp(ghost.x - 150, ghost.y + 150);
    h.step(3);
    EXPECT_NEAR(angleDiff(cueAngle(), start), 0.6f, 1e-3f);
}

}  // namespace
