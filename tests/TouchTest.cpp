// Touch aiming and power through the real table scene: injected fingers,
// the simulated wall clock, the controller turning and striking. Also the
// aim guide's colour switch and the number marker.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/SceneIds.h"
#include "table/BallMarker.h"
#include "table/TouchAiming.h"
#include "table/AimGuide.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "table/TableController.h"

using platform::GameObject;
using platform::Key;
using platform::Vec2;

namespace {

// Sits beside the controller and writes down every command the touch part sends it.
struct Commands {
    platform::GameObject* gameObject = nullptr;
    struct Cmd {
        std::string name;
        float value;
    };
    // In order of arrival. Tests clear it between cases, so that counts belong to one gesture.
    std::vector<Cmd> got;

    void oneLeft() { got.push_back({"oneLeft", 0}); }
    void oneRight() { got.push_back({"oneRight", 0}); }
    void setTouchTurn(float d) { got.push_back({"setTouchTurn", d}); }
    void moveTurn(float s) { got.push_back({"moveTurn", s}); }
    // The flag is kept as 1 or 0, so last() can give it back like the other values.
    void setPowerMarker(bool on) { got.push_back({"setPowerMarker", on ? 1.0f : 0.0f}); }
    void setShoot(float p) { got.push_back({"setShoot", p}); }

    int count(const std::string& n) const {
        int c = 0;
        for (auto& e : got) c += e.name == n;
        return c;
    }
    // Searches from the newest command back. A command that was not sent gives NAN, which fails a
    // comparison, where a 0 could pass for a real value.
    float last(const std::string& n) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->name == n) return it->value;
        return NAN;
    }

    // Commands arrive by name, so these strings have to match the ones the touch part sends. The
    // controller on the same object carries them out as well, which is why tests can check both
    // the record here and the cue itself.
    static constexpr auto operations = platform::ops(
        "oneLeft", &Commands::oneLeft,
        "oneRight", &Commands::oneRight,
        "setTouchTurn", &Commands::setTouchTurn,
        "moveTurn", &Commands::moveTurn,
        "setPowerMarker", &Commands::setPowerMarker,
        "setShoot", &Commands::setShoot);
};

// On the first object of the scene: its update runs after physics and before
// the touch part, so it sees the cue where a spin has just brought it.
struct CueWatch {
    platform::GameObject* gameObject = nullptr;
    // Has to be set before the next frame, since update() uses it without a check.
    platform::GameObject* cue = nullptr;
    // The cue's angle as it was in the latest update, ahead of whatever the touch part did in that
    // frame.
    float angle = 0;
    void update() { angle = cue->angle(); }
};

// Points of the table scene (world units); the cue stands at (0, -160).
constexpr Vec2 kLeftArea{-150, 100};
// Mirrors the left point across the cue's upright line. A tap here takes back what a tap there has
// turned.
constexpr Vec2 kRightArea{150, 100};

// Plays the real table scene with injected fingers, while a Commands recorder on the controller's
// object notes what the touch part asks for. Gestures are built from one-frame steps, so their
// timing can be counted in frames of 1/60 second.
class Touch : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();
    // Points at a component inside the loaded scene, so a test that loaded the scene again would
    // have to fetch it anew.
    Commands* cmd = nullptr;

    void SetUp() override {
        // A fixed seed, so that whatever the scene draws at random comes out the same in each run.
        platform::random::seed(7);
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        // Added before the wait, so that commands from the opening would be noted too.
        cmd = &h.scene().find("gameLogic")->add<Commands>();
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
        h.step();
    }

    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    TouchAiming& tm() { return *h.scene().find("touchM")->get<TouchAiming>(); }
    GameObject& cue() { return *logic().myCue; }
    GameObject& ruler() { return *h.scene().find("lineika"); }
    static Vec2 screen(Vec2 world) { return platform::view::worldToScreen(world); }
    Vec2 grip() { return screen(h.scene().find("powerPoint")->position().xy()); }

    // Each of these is one frame.
    void down(Vec2 world, int finger = 0) { downPx(screen(world), finger); }
    void move(Vec2 world, int finger = 0) { movePx(screen(world), finger); }
    void up(Vec2 world, int finger = 0) { upPx(screen(world), finger); }
    // The touch is injected first and the frame run after it, so on return the scene has already
    // reacted.
    void downPx(Vec2 s, int finger = 0) {
        h.touchDown(s.x, s.y, finger);
        h.step();
    }
    void movePx(Vec2 s, int finger = 0) {
        h.touchMove(s.x, s.y, finger);
        h.step();
    }
    void upPx(Vec2 s, int finger = 0) {
        h.touchUp(s.x, s.y, finger);
        h.step();
    }
    // Touch-down and lift fall in two separate frames.
    void tap(Vec2 world) {
        down(world);
        up(world);
    }
    // A swipe from a to c: touch-down, then a move every frame, the finger
    // lifted at c `frames` frames after touch-down.
    void swipe(Vec2 a, Vec2 c, int frames) {
        down(a);
        // The last move, at i = frames - 1, already lands on c, so the lift adds no distance. With
        // 15 frames there are 14 moves and the lift comes a quarter of a second after touch-down.
        for (int i = 1; i < frames; ++i) move(a + (c - a) * (static_cast<float>(i) / static_cast<float>(frames - 1)));
        up(c);
    }
    // Grips the ruler and drags it by these screen pixels, step by step.
    void dragRuler(std::vector<float> offsets) {
        // Taken once, before the finger goes down, so that the offsets count from the start of the
        // drag whatever moves meanwhile.
        Vec2 g = grip();
        downPx(g);
        for (float dx : offsets) movePx({g.x + dx, g.y});
    }
    // What the release of a ruler dragged by dx pixels is worth.
    static float powerFor(float dx) { return dx * 1.2f * 8 / 540 - 1; }
};

TEST(TouchAngle, IsTheDirectionSeenFromTheCue) {
    // Away from the origin, so that leaving out the cue's own position would show. Directly to the
    // right counts as 360 degrees, not 0.
    const Vec2 c{10, -20};
    struct Case {
        Vec2 p;
        float deg;
    } cases[] = {{{10, 80}, 90},  {{-90, -20}, 180}, {{10, -120}, 270},
                 {{110, -20}, 360}, {{110, 80}, 45}, {{-90, -120}, 225}};
    for (auto k : cases) EXPECT_NEAR(TouchAiming::angleAround(c, k.p), k.deg, 1e-3) << k.p.x << "," << k.p.y;
}

TEST_F(Touch, TapsTurnTheCueByTapStepsAtTouchDown) {
    down(kLeftArea);
    // The cue starts at 90 degrees, straight up the table, and a tap on the left adds 0.6.
    EXPECT_NEAR(cue().angle(), 90.6f, 1e-4) << "the step comes at touch-down";
    up(kLeftArea);
    tap(kLeftArea);
    EXPECT_NEAR(cue().angle(), 91.2f, 1e-4);
    tap(kRightArea);
    EXPECT_NEAR(cue().angle(), 90.6f, 1e-4);
    EXPECT_EQ(cmd->count("oneLeft"), 2);
    EXPECT_EQ(cmd->count("oneRight"), 1);
    // A tap must not be taken for a drag, a flick or a strike as well.
    EXPECT_EQ(cmd->count("setTouchTurn") + cmd->count("moveTurn") + cmd->count("setShoot"), 0);
}

TEST_F(Touch, TheFirstDragEventInEachTurnAreaOnlyArms) {
    const Vec2 cueAt = cue().position().xy();
    // The turn a drag event should cause: half the angle the finger covered around the cue,
    // weighted by its distance from the cue, so that a finger farther out turns more. From l1 to
    // l2 the angle falls by 3.2 degrees and the weight is 390 / 270 + 0.4 = 1.84, which makes
    // about -2.95.
    auto expected = [&](Vec2 from, Vec2 to) {
        float d = TouchAiming::angleAround(cueAt, to) - TouchAiming::angleAround(cueAt, from);
        float ka = platform::distance(cueAt, to) / (540 * 0.5f) + 0.4f;
        return ka * d * 0.5f;
    };
    const Vec2 l1{-150, 150}, l2{-150, 200}, r1{150, 200}, r2{150, 150};
    down(kLeftArea);
    // Lets the first fifth of a second pass, during which drag events turn nothing.
    h.run(0.3f);
    move(l1);
    EXPECT_EQ(cmd->count("setTouchTurn"), 0) << "arms the drag turn";
    move(l2);
    ASSERT_EQ(cmd->count("setTouchTurn"), 1);
    EXPECT_NEAR(cmd->last("setTouchTurn"), expected(l1, l2), 1e-4);
    EXPECT_LT(cmd->last("setTouchTurn"), 0) << "up the left side is clockwise";
    move(r1);
    // No turn is made across the jump from the left side to the right, where the angle difference
    // would be large.
    EXPECT_EQ(cmd->count("setTouchTurn"), 1) << "the other area arms anew";
    move(r2);
    ASSERT_EQ(cmd->count("setTouchTurn"), 2);
    EXPECT_NEAR(cmd->last("setTouchTurn"), expected(r1, r2), 1e-4);
    EXPECT_LT(cmd->last("setTouchTurn"), 0);
    // 90.6 is the start plus the step made at touch-down; the two arming events have added
    // nothing.
    EXPECT_NEAR(cue().angle(), 90.6f + expected(l1, l2) + expected(r1, r2), 1e-3);
    h.run(0.2f);  // a slow touch, not a flick
    up(r2);
    EXPECT_EQ(cmd->count("moveTurn"), 0);

    // Armed it stays, across touches: the next touch turns at its first drag event.
    down(kRightArea);
    h.run(0.3f);
    move({150, 60});
    EXPECT_EQ(cmd->count("setTouchTurn"), 3);
}

TEST_F(Touch, DragEventsInTheFirstFifthOfASecondRecordButDoNotTurn) {
    // Well within the left area, with room for the finger to move up 20 units a frame.
    down({-150, 0});
    for (int i = 1; i <= 10; ++i) move({-150, static_cast<float>(20 * i)});  // until 10/60 s
    EXPECT_EQ(cmd->count("setTouchTurn"), 0);
    // A negative value stands for clockwise, the way a finger going up the left side turns the
    // cue.
    EXPECT_LT(tm().speedMov, -1) << "the direction is measured all the same";
    h.step(4);                                                              // 14/60 s
    move({-150, 220});
    // The early moves have armed the area already, so the first event after the fifth of a second
    // turns at once.
    EXPECT_EQ(cmd->count("setTouchTurn"), 1);
}

TEST_F(Touch, AFingerCrossingTheCuesRightHandDirectionTurnsNothing) {
    // Seen from the cue at (0, -160) this is 20 up and 200 to the right, about 5.7 degrees.
    down({200, -140});
    h.run(0.3f);
    move({200, -150});  // arms
    move({200, -170});  // from about 3 to about 357 degrees
    // Taken as it is, the difference would be about +354 degrees for a finger that moved 6 the
    // other way, so the event is dropped.
    EXPECT_EQ(cmd->count("setTouchTurn"), 0);
    move({200, -180});
    // From 357.1 to 354.3 degrees, an ordinary small step again: the event that was dropped still
    // served as the new starting point.
    EXPECT_EQ(cmd->count("setTouchTurn"), 1);
}

TEST_F(Touch, AFlickNeedsItsTimeWindowAndDistance) {
    // The expected value is the 200 units of the swipe times 0.088, so 17.6, with the sign of the
    // turn. Lifts at 15 frames, a quarter of a second, count; those at 4 and at 30 do not. The
    // last row runs along the cue's 45 degree line, so its angle does not change.
    struct Case {
        Vec2 from, to;
        int frames;  // touch-down to lift
        float value;  // moveTurn sent, 0 for none
    } cases[] = {
        {{200, -100}, {200, 100}, 15, 200 * 0.088f},   // counter-clockwise
        {{200, 100}, {200, -100}, 15, -200 * 0.088f},  // clockwise
        {{-200, -100}, {-200, 100}, 15, -200 * 0.088f},
        {{200, -100}, {200, 100}, 4, 0},               // too quick
        {{200, -100}, {200, 100}, 30, 0},              // too slow
        {{200, -100}, {200, 0}, 15, 0},                // too short
        {{60, -100}, {220, 60}, 15, 0},                // straight away from the cue: no direction
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y
                                          << " in " << c.frames << " frames");
        // Drops the commands of the case before, among them the tap that ended it.
        cmd->got.clear();
        swipe(c.from, c.to, c.frames);
        if (c.value == 0) {
            EXPECT_EQ(cmd->count("moveTurn"), 0);
            EXPECT_FALSE(tm().onMoved);
        } else {
            ASSERT_EQ(cmd->count("moveTurn"), 1);
            EXPECT_NEAR(cmd->last("moveTurn"), c.value, 1e-3);
            EXPECT_TRUE(tm().onMoved);
            EXPECT_FALSE(cue().get<platform::Body>()->isKinematic()) << "the cue spins freely";
        }
        h.run(0.5f);
        // The mark of a fresh flick wears off by itself within half a second, whether or not the
        // cue still spins.
        EXPECT_FALSE(tm().onMoved);
        tap(kLeftArea);  // stops any spin before the next case
    }
}

TEST_F(Touch, AFlickSpinsTheCueAndATapStopsItOneStepFromThere) {
    auto& watch = h.scene().find("myCamera")->add<CueWatch>();
    // Set before a frame runs, as the watch reads it at each update.
    watch.cue = &cue();
    swipe({200, -100}, {200, 150}, 15);
    ASSERT_EQ(cmd->count("moveTurn"), 1);
    float a0 = cue().angle();
    h.step(5);
    EXPECT_GT(cue().angle(), a0 + 1) << "the spin turns on by itself";

    // Too soon after the flick a touch starts nothing: the spin goes on.
    down(kLeftArea);
    EXPECT_EQ(cmd->count("oneLeft"), 0);
    float a1 = cue().angle();
    h.run(0.5f);
    // The finger is still down all this time, and the spin goes on under it.
    EXPECT_GT(cue().angle(), a1);
    up(kLeftArea);
    // The lift of the ignored touch must not count as a second flick.
    EXPECT_EQ(cmd->count("moveTurn"), 1);

    // Once the flick is old, a tap stops the cue a tap step from where the spin had it.
    swipe({200, -100}, {200, 150}, 15);
    ASSERT_EQ(cmd->count("moveTurn"), 2);
    // Long enough for the flick to count as old; the touch above came after just 5 frames.
    h.run(0.3f);
    const int taps = cmd->count("oneRight");
    down(kRightArea);
    ASSERT_EQ(cmd->count("oneRight"), taps + 1);
    // Measured against the watch and not against an angle read before down(): the spin turns the
    // cue once more within that frame before the touch part stops it.
    EXPECT_NEAR(cue().angle(), watch.angle - 0.6f, 1e-3);
    float stopped = cue().angle();
    up(kRightArea);
    h.run(0.5f);
    // The tap has taken the spin away, not merely interrupted it.
    EXPECT_FLOAT_EQ(cue().angle(), stopped);
}

TEST_F(Touch, ARulerDragStrikesOnlyPastTheThreshold) {
    // The striking case has to stay last: it leaves onShoot set, and while a shot runs touches are
    // ignored.
    struct Case {
        std::vector<float> offsets;  // screen pixels, in order
        bool strikes;
    } cases[] = {
        {{-30, -60}, false},   // left of the start
        {{40, 0}, false},      // back at the start
        {{30, 60}, false},     // too little right
        {{40, 80}, false},     // power 0.42
        {{60, 120, 150}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "drag to " << c.offsets.back() << " px");
        cmd->got.clear();
        // The shots counted so far, so that the case is judged by what it adds.
        int shots = b.level.numShoot;
        dragRuler(c.offsets);
        EXPECT_TRUE(b.holds.onPower);
        // The ruler stands at 64 for a drag of 0 and moves 1.2 units per finger pixel, to the left
        // as well: 150 pixels bring it to 244 and -60 to -8.
        EXPECT_NEAR(ruler().position().x, 64 + c.offsets.back() * 1.2f, 1e-3);
        EXPECT_TRUE(cue().get<platform::Body>()->isKinematic()) << "held still while the ruler is gripped";
        // One marker command per drag event and none for the touch-down.
        EXPECT_EQ(cmd->count("setPowerMarker"), static_cast<int>(c.offsets.size()));
        EXPECT_TRUE(logic().powerMarker->activeSelf());
        // Lifted at the grip and not where the drag ended. The power still comes from the last
        // drag event, as the check of setShoot below shows.
        upPx({grip().x, grip().y});
        ASSERT_EQ(cmd->count("setShoot"), 1);
        EXPECT_FLOAT_EQ(cmd->last("setPowerMarker"), 0);
        EXPECT_FALSE(logic().powerMarker->activeSelf());
        EXPECT_FALSE(b.holds.onPower);
        EXPECT_FALSE(tm().ownPower);
        h.run(0.4f);
        if (c.strikes) {
            EXPECT_NEAR(cmd->last("setShoot"), powerFor(c.offsets.back()), 1e-4);
            EXPECT_EQ(b.level.numShoot, shots + 1);
            EXPECT_TRUE(b.holds.onShoot);
            EXPECT_NEAR(ruler().position().x, -20, 1e-3) << "the ruler slides aside";
        } else {
            // A drag that is too weak still sends setShoot, with 0, and this ends the hold on the
            // power without counting a shot.
            EXPECT_FLOAT_EQ(cmd->last("setShoot"), 0);
            EXPECT_EQ(b.level.numShoot, shots);
            EXPECT_FALSE(b.holds.onShoot);
            EXPECT_NEAR(ruler().position().x, 20, 1e-3) << "the ruler slides back";
        }
    }
}

TEST_F(Touch, TwoFingersDoNothingAndAHeldRulerGoesOnlyWithTheLastFinger) {
    h.touchDown(screen(kLeftArea).x, screen(kLeftArea).y, 0);
    h.touchDown(screen(kRightArea).x, screen(kRightArea).y, 1);
    // Both fingers come down in the same frame, so neither is seen alone first.
    h.step();
    EXPECT_TRUE(cmd->got.empty());
    upPx(screen(kLeftArea), 0);
    upPx(screen(kRightArea), 1);
    h.step();

    dragRuler({100, 150});
    const float held = ruler().position().x;
    downPx(screen(kLeftArea), 1);
    // With one finger this move would bring the power down from 1.67 to 0.78. The strike below
    // must still have the 1.67.
    movePx({grip().x + 100, grip().y}, 0);
    EXPECT_FLOAT_EQ(ruler().position().x, held) << "no drag with two fingers";
    upPx({grip().x + 100, grip().y}, 0);
    h.step(3);
    EXPECT_EQ(cmd->count("setShoot"), 0);
    // The finger left over on the turn area came down as a second one, so it does not start a tap
    // of its own.
    EXPECT_EQ(cmd->count("oneLeft"), 0);
    EXPECT_TRUE(b.holds.onPower);
    // The last finger is up, so the held ruler is let go, although this finger did not grip it.
    upPx(screen(kLeftArea), 1);
    h.step(3);
    ASSERT_EQ(cmd->count("setShoot"), 1);
    EXPECT_NEAR(cmd->last("setShoot"), powerFor(150), 1e-4);
    EXPECT_TRUE(b.holds.onShoot);
}

TEST_F(Touch, TouchesDuringAShotAreIgnored) {
    dragRuler({60, 150});
    upPx({grip().x + 150, grip().y});
    ASSERT_TRUE(b.holds.onShoot);
    // The controller switches the areas off for the shot; the touch part
    // holds still even where a scene leaves them on.
    h.scene().find("touchColliders")->setActive(true);
    // Cleared after the strike, so that the list stays empty only if nothing at all is sent during
    // the shot.
    cmd->got.clear();
    const float angle = cue().angle();
    tap(kLeftArea);
    swipe({200, -100}, {200, 150}, 15);
    const Vec2 g = grip();
    downPx(g);
    movePx({g.x + 150, g.y});
    upPx({g.x + 150, g.y});
    EXPECT_TRUE(cmd->got.empty());
    EXPECT_FLOAT_EQ(cue().angle(), angle);
    EXPECT_TRUE(b.holds.onShoot);
}

TEST_F(Touch, NothingHappensInAPauseAndAHeldRulerIsReleasedRightAfter) {
    dragRuler({60, 150});
    logic().setPaused(true);
    ASSERT_TRUE(b.holds.onPause);
    // The finger leaves during the pause, so the touch part gets no lift to react to once play
    // goes on.
    upPx({grip().x + 150, grip().y});
    tap({-200, 450});  // on the turn area, clear of the pause window's buttons
    h.step(10);
    EXPECT_EQ(cmd->count("setShoot"), 0);
    EXPECT_EQ(cmd->count("oneLeft"), 0);
    // The hold outlives the pause along with its power; it has to be ended afterwards, or the cue
    // would stay held.
    EXPECT_TRUE(b.holds.onPower);
    logic().setPaused(false);
    // With no finger down and the ruler still held, one frame is enough to release it with the
    // power of the last drag.
    h.step();
    ASSERT_EQ(cmd->count("setShoot"), 1) << "the first frame after the pause";
    EXPECT_NEAR(cmd->last("setShoot"), powerFor(150), 1e-4);
    EXPECT_TRUE(b.holds.onShoot);
}

TEST_F(Touch, TouchesOnTheInfoTextAreIgnoredEvenAtTheEndOfAGesture) {
    auto& info = *h.scene().find("infoText");
    // Where nothing else would be in the way: over a turn area.
    const Vec2 infoSpot = info.position().xy();
    // Laid over a spot where a tap is known to turn the cue, so silence can only come from the
    // text.
    info.setPosition(platform::Vec3{kLeftArea.x, kLeftArea.y, 0});
    tap(kLeftArea);
    EXPECT_TRUE(cmd->got.empty());
    info.setPosition(platform::Vec3{infoSpot.x, infoSpot.y, 0});

    dragRuler({60, 150});
    const float held = ruler().position().x;
    // From here the finger slides off the ruler onto the text, back in its own place, without
    // being lifted.
    Vec2 onInfo = screen(infoSpot);
    movePx(onInfo);
    EXPECT_FLOAT_EQ(ruler().position().x, held) << "a drag over it does not count";
    h.touchUp(onInfo.x, onInfo.y);
    h.step();
    EXPECT_EQ(cmd->count("setShoot"), 0) << "nor does the lift";
    // No finger is injected for this frame. The ruler is let go for that reason, not because of
    // the lift, so a lift over the text cannot leave it held.
    h.step();
    ASSERT_EQ(cmd->count("setShoot"), 1) << "the first frame without a finger lets go";
    EXPECT_NEAR(cmd->last("setShoot"), powerFor(150), 1e-4);
}

TEST_F(Touch, ASpaceStrikeRunsUntilRestAndIsClosedNormally) {
    h.pressKey(Key::Space);
    h.step(2);
    ASSERT_TRUE(b.holds.onShoot);
    // A keyboard strike raises onPower too. Going by that hold alone, the touch part would find no
    // finger down and take it for a ruler to be let go, which would end the shot early.
    ASSERT_TRUE(b.holds.onPower);
    h.run(1.0f);
    EXPECT_TRUE(b.holds.onShoot) << "the touch part must not put the cue back while the balls roll";
    EXPECT_TRUE(cmd->got.empty()) << "the touch part stays out of a keyboard shot";
    auto& black = *h.scene().find("BlackBall");
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 20));
    // Shows that the shot ended because the ball came to rest, not because something put the cue
    // back before.
    EXPECT_TRUE(black.get<platform::Body>()->isSleeping()) << "closed at rest";
    EXPECT_EQ(b.level.numShoot, 1);
    EXPECT_EQ(b.game.numBlackBall, 3);
    EXPECT_FALSE(b.holds.onPower);
    EXPECT_TRUE(cue().activeSelf());
    EXPECT_EQ(cmd->count("setShoot"), 0);
}

// Here both inputs hold the power at once: the ruler is gripped when Space strikes. The shot
// belongs to the keyboard, and the touch part has to give up its hold without sending a strike or
// a cancel.
TEST_F(Touch, ASpaceStrikeWhileTheRulerIsHeldKeepsItsShot) {
    dragRuler({60, 150});
    h.pressKey(Key::Space);
    h.step(2);
    ASSERT_TRUE(b.holds.onShoot);
    upPx({grip().x + 150, grip().y});
    h.step(3);
    EXPECT_EQ(cmd->count("setShoot"), 0) << "no second strike, no put-back";
    // The touch part's own claim on the power is dropped, so later frames do not try to release it
    // again.
    EXPECT_FALSE(tm().ownPower);
    EXPECT_FALSE(logic().powerMarker->activeSelf());
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 20));
    EXPECT_EQ(b.level.numShoot, 1);
    EXPECT_TRUE(h.scene().find("BlackBall")->get<platform::Body>()->isSleeping());
}

TEST_F(Touch, TheRulerSlidesAsideAndBackOnMessage) {
    auto& touchAiming = *h.scene().find("touchM");
    touchAiming.send("setRuler", false);
    h.run(0.1f);
    // The ruler goes from 20 to -20, so after 0.1 seconds at most 4 of the 40 units may be left. A
    // steady slide over 0.35 seconds would still be near 8.6.
    EXPECT_LT(ruler().position().x, -20 + 40 * 0.1f) << "ease-out: most of the way early";
    h.run(0.25f);
    EXPECT_NEAR(ruler().position().x, -20, 1e-3);
    touchAiming.send("setRuler", true);
    // The way back is given the same 0.35 seconds as the way aside.
    h.run(0.35f);
    EXPECT_NEAR(ruler().position().x, 20, 1e-3);
}

TEST_F(Touch, TheAimGuideIsRedOnTargetLevels) {
    auto& guide = *logic().aimGuide;
    auto red = guide.findChild("red");
    auto white = guide.findChild("white");
    // The coloured cushions go together with the white guide and are switched off with it on a
    // target level.
    auto cushions = h.scene().find("stolColor");
    ASSERT_TRUE(red && white && cushions);
    // Level 1 of the alternating table is a Double level.
    EXPECT_FALSE(red->activeSelf());
    EXPECT_TRUE(white->activeSelf());
    EXPECT_TRUE(cushions->activeSelf());
    b.game.numLevel = 2;
    // The level is written into the record directly, so the guide has to be told to choose its
    // colour again.
    guide.send("setColor");
    EXPECT_TRUE(red->activeSelf());
    EXPECT_FALSE(white->activeSelf());
    EXPECT_FALSE(cushions->activeSelf());
    // One more level switches back, which shows that the choice works both ways and does not stick
    // at red.
    b.game.numLevel = 3;
    guide.send("setColor");
    EXPECT_FALSE(red->activeSelf());
    EXPECT_TRUE(white->activeSelf());
    EXPECT_TRUE(cushions->activeSelf());
}

// Needs no table: a bare scene with a text object and a marker is enough.
TEST(BallMarkerObject, ShowsTheValueAsText) {
    support::Harness h;
    platform::Scene& s = h.scene();
    auto& label = s.create("label");
    auto& text = label.add<platform::Text>();
    auto& k = s.create("krest").add<BallMarker>();
    // The marker is given the object and not its Text component, so the object must carry one.
    k.myText = &label;
    k.setValue(1.5f);
    EXPECT_EQ(text.text, "1.5");
    // A whole number is shown without decimals, and the sign is kept.
    k.setValue(-3);
    EXPECT_EQ(text.text, "-3");
}

}  // namespace
