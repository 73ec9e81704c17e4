// Raw pointer and key events become per-frame phases.
#include <gtest/gtest.h>

#include "platform/Input.h"

using platform::Input;
using platform::Key;
using platform::TouchPhase;

namespace {

TEST(Input, ATapBetweenTwoFramesShowsBothPhasesAndAHeldFingerStaysStationary) {
    Input in;
    // Press and release both arrive before the first beginFrame, yet the touch takes two frames to
    // play out: Began in the first, Ended in the second, and no touch in the third.
    in.pointerDown(0, {10, 20});
    in.pointerUp(0, {10, 20});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);

    in.pointerDown(0, {1, 1});
    in.beginFrame();
    // The first call delivers Began; the second finds no new event for the held finger, so its
    // phase becomes Stationary.
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary) << "a resting finger still counts as a touch";
    in.pointerMove(0, {5, 1});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).position.x, 5);
}

TEST(Input, TwoTapsQueuedTogetherArePlayedOneAfterTheOther) {
    Input in;
    for (int i = 0; i < 2; ++i) {
        in.pointerDown(0, {float(i), 0});
        in.pointerUp(0, {float(i), 0});
    }
    std::vector<TouchPhase> seen;
    // Four phases are expected from six frames, so the last two frames must add nothing; an Ended
    // that lingered would show up as an extra entry.
    for (int f = 0; f < 6; ++f) {
        in.beginFrame();
        for (auto& t : in.touches()) seen.push_back(t.phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                             TouchPhase::Ended}));
}

TEST(Input, AKeyPressedBetweenFramesIsDownForOneFrame) {
    Input in;
    in.keyEvent(Key::Space, true);
    in.keyEvent(Key::Space, false);
    // Unlike a touch, a key's press and release share one frame: key() still reports true here
    // although the release has already arrived.
    in.beginFrame();
    EXPECT_TRUE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.key(Key::Space));
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(Key::Space));
    EXPECT_FALSE(in.key(Key::Space));

    in.keyEvent(Key::Left, true);
    in.beginFrame();
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(Key::Left)) << "pressed only in the frame it went down";
    EXPECT_TRUE(in.key(Key::Left));
}

// Typing between two frames is that frame's text, and only that frame's.
TEST(Input, TextTypedBetweenFramesIsThatFramesText) {
    Input in;
    in.textEvent("Оль");
    in.textEvent("га");
    // Queued text counts as activity even before beginFrame hands it to typed().
    EXPECT_FALSE(in.quiet());
    in.beginFrame();
    EXPECT_EQ(in.typed(), "Ольга");
    // With nothing new queued, this frame empties typed() and lets quiet() turn true.
    in.beginFrame();
    EXPECT_EQ(in.typed(), "");
    EXPECT_TRUE(in.quiet());
}

}  // namespace
