// The table as a phone player meets it: the layout at several window sizes
// and after a resize round trip, the ruler's full drag against the keys'
// strike, the aim guide's first contact, and the pause button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/sdl/ScriptRunner.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "scenes/TableLayout.h"
#include "table/Strike.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "table/AimGuide.h"
#include "table/TableController.h"
#include "table/TouchAiming.h"

using platform::GameObject;
using platform::Key;
using platform::Vec2;
namespace view = platform::view;

namespace {

// The wood frame's half width and the pocket rims' half height (world units).
constexpr float kFrameHalfW = 290, kRimHalfH = 537;

// Loads the real table scene and waits until the player may aim. The tests then send touches, keys
// or window sizes through the harness, step the engine, and read the result from scene objects,
// mostly converted to window pixels so that they can be compared with where a finger or a screen
// edge is.
class TouchTable : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();

    void SetUp() override {
        scenes::registerScenes();
        load();
    }
    // Ready means that the opening pause is off and the engine's time is past 3 seconds, with 5
    // seconds as the limit. Tests call it again when they need an untouched table.
    void load() {
        h.engine().loadSceneNow(game::scene::kTable);
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
        h.step();
    }
    // The new size takes effect in the step, so positions may be read right after this call.
    void resize(int w, int hgt) {
        h.engine().app.screenWidth = w;
        h.engine().app.screenHeight = hgt;
        h.step();
    }
    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    GameObject& find(const char* name) { return *h.scene().findActive(name); }
    // The difference between two projected points, so the camera's position cancels out and only
    // the scale is measured.
    float tableWidthPx() { return view::worldToScreen({kFrameHalfW, 0}).x - view::worldToScreen({-kFrameHalfW, 0}).x; }
    Vec2 gripPx() { return view::worldToScreen(h.scene().find("powerPoint")->position().xy()); }
    // Read shortly after a strike, this serves as the measure of how hard it was; it is 0 while
    // the ball rests.
    float blackSpeed() { return logic().blackBall->get<platform::Body>()->velocity().length(); }
};

// Works on the layout's arithmetic alone, without a scene. For 540 x 960 the frame must be at
// least 0.75 * 540 = 405 pixels wide. The landscape window asks for no share, since there the
// height limits the table, but every other bound holds for it as well.
TEST(TableLayoutRule, PortraitPhonesGetMostOfTheWidthAndEveryWindowHoldsTheWholeTable) {
    struct Case {
        int w, h;
        float minWidthShare;  // of the window's width
    } cases[] = {
        {540, 960, 0.75f}, {1080, 1920, 0.75f}, {400, 900, 0.85f}, {1000, 560, 0.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        auto f = TableLayout::frameFor(static_cast<float>(c.w), static_cast<float>(c.h));
        float s = view::canvasScaleFor(static_cast<float>(c.w), static_cast<float>(c.h));
        Vec2 half = view::canvasHalfExtentFor(static_cast<float>(c.w), static_cast<float>(c.h));
        float widthPx = 2 * kFrameHalfW * f.pixelsPerUnit;
        EXPECT_GE(widthPx, c.minWidthShare * static_cast<float>(c.w));
        // Both sides are full widths in canvas units. The canvas has its centre at 0, so its edges
        // are at plus and minus half.
        EXPECT_LE(2 * TableLayout::kTableHalfW * f.canvasPerUnit, 2 * half.x + 0.01f) << "the rails fit the width";
        // Canvas y of the table's top and bottom rims, the bar's and the ruler's edges.
        float tableTop = (kRimHalfH - f.cameraY) * f.canvasPerUnit;
        float tableBottom = (-kRimHalfH - f.cameraY) * f.canvasPerUnit;
        // World y becomes canvas y by taking off the camera's y and then scaling. The bar's y is
        // in canvas units already and needs no such step.
        float rulerCanvasY = (f.rulerY - f.cameraY) * f.canvasPerUnit;
        // The bar reaches 46 canvas units above and below its centre, so the same 46 is added here
        // and taken off for the table's limit below.
        EXPECT_LE(f.topBarY + 46, half.y) << "the bar is on the screen";
        EXPECT_LE(tableTop, f.topBarY - 46 + 0.5f) << "the table stays under the bar";
        EXPECT_GE(rulerCanvasY - 26 * f.canvasPerUnit, -half.y) << "the ruler is on the screen";
        EXPECT_GE(tableBottom, rulerCanvasY + 15 * f.canvasPerUnit) << "the ruler stays under the table";
        // Only portrait windows are held to the drag rule, where the grip stands near the left
        // edge and the finger has most of the width to travel.
        if (c.w <= c.h) {
            // The grip near the left edge: a drag from it to the right edge reaches about 8.
            float gripPx = c.w * 0.5f + f.gripX * f.canvasPerUnit * s;
            // The power is the finger's way times the ruler's factor, counted in eighths of the
            // window, less 1. For 8 that product must be 9/8 of the window's width, so moving the
            // grip or changing the factor alone would break the full drag.
            float power = (c.w - gripPx) * strike::kRulerPerFinger * 8 / c.w - 1;
            EXPECT_NEAR(power, 8, 0.3f);
        }
    }
}

TEST(TableLayoutRule, TallPhonesUseTheirHeightAndLandscapeStaysLetterboxed) {
    // The width sets the scale: 432 pixels for 720 units is 0.6 pixels a unit, so 960 pixels show
    // 1600 units, half of which is 800.
    Vec2 tall = view::canvasHalfExtentFor(432, 960);  // 9:20
    EXPECT_FLOAT_EQ(tall.x, 360);
    EXPECT_NEAR(tall.y, 800, 0.01f) << "more canvas above and below, no bars";
    // Here the height sets the scale: 560 pixels for 1280 units is 0.4375, so the 720 units of
    // width take 315 of the 1000 pixels.
    Vec2 wide = view::canvasHalfExtentFor(1000, 560);
    EXPECT_FLOAT_EQ(wide.x, 360);
    EXPECT_FLOAT_EQ(wide.y, 640);
    auto f16 = TableLayout::frameFor(540, 960), f20 = TableLayout::frameFor(432, 960);
    // Shares of the width are compared, not pixels, because the two windows are equally high but
    // not equally wide.
    EXPECT_GT(2 * kFrameHalfW * f20.pixelsPerUnit / 432, 2 * kFrameHalfW * f16.pixelsPerUnit / 540)
        << "the taller phone's table takes a larger share of its width";
}

// A notch of 47 points and a home bar of 34, as on a 390 x 844 phone.
TEST(TableLayoutRule, TheBarStartsBelowTheNotchAndTheGripStandsClearOfTheHomeBar) {
    struct Case {
        int w, h;
        float ppp;             // window pixels per point
        float widthKept;  // at least this share of the width the table has without insets
    } cases[] = {
        // 9:20 holds both insets; 9:19.5 nearly (the gaps by the table close); 9:16 has no room to spare.
        {1071, 2379, 2.6f, 1}, {412, 915, 1, 1}, {1170, 2532, 3, 0.99f}, {390, 844, 1, 0.99f}, {540, 960, 1, 0.85f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.ppp);
        float w = static_cast<float>(c.w), hgt = static_cast<float>(c.h);
        // Insets are given in window pixels, so the points are multiplied by the scale: at 3
        // pixels a point the notch takes 141 and the home bar 102.
        platform::App::Insets insets{47 * c.ppp, 0, 34 * c.ppp, 0};
        auto plain = TableLayout::frameFor(w, hgt);
        auto f = TableLayout::frameFor(w, hgt, insets, c.ppp);
        float s = view::canvasScaleFor(w, hgt);
        Vec2 half = view::canvasHalfExtentFor(w, hgt);
        // Window pixels from the top and from the bottom edge.
        float barTopPx = (half.y - (f.topBarY + 46)) * s;
        float rulerCanvasY = (f.rulerY - f.cameraY) * f.canvasPerUnit;
        // Adding half.y moves the origin from the canvas centre to its bottom edge, and the scale
        // then turns canvas units into pixels. The grip's lower edge counts, not its centre.
        float gripBottomPx = (rulerCanvasY - TableLayout::kGripHalfH * f.canvasPerUnit + half.y) * s;
        EXPECT_GE(barTopPx, insets.top - 0.01f) << "the bar starts below the notch";
        // The gap is also in points, so at a scale of 3 it is 48 pixels on top of the inset.
        EXPECT_GE(gripBottomPx, insets.bottom + 16 * c.ppp - 0.01f) << "16 points above the home bar";
        float tableTop = (kRimHalfH - f.cameraY) * f.canvasPerUnit;
        float tableBottom = (-kRimHalfH - f.cameraY) * f.canvasPerUnit;
        EXPECT_LE(tableTop, f.topBarY - 46 + 0.01f) << "the table stays under the bar";
        EXPECT_GE(tableBottom, rulerCanvasY + TableLayout::kGripHalfH * f.canvasPerUnit - 0.01f)
            << "and above the grip";
        // Insets may shrink the table or leave its size alone, but must not enlarge it. The next
        // line limits how much it may shrink.
        EXPECT_LE(f.pixelsPerUnit, plain.pixelsPerUnit + 1e-6f);
        EXPECT_GE(f.pixelsPerUnit, c.widthKept * plain.pixelsPerUnit) << "the felt keeps its width";
    }
    // No insets: the rule is the one without them.
    auto none = TableLayout::frameFor(1170, 2532, {}, 3), plain = TableLayout::frameFor(1170, 2532);
    // The scale of 3 is passed on purpose: with no insets, the pixels per point alone must not
    // move anything.
    EXPECT_FLOAT_EQ(none.cameraY, plain.cameraY);
    EXPECT_FLOAT_EQ(none.rulerY, plain.rulerY);
    EXPECT_FLOAT_EQ(none.topBarY, plain.topBarY);
}

TEST_F(TouchTable, InsetsGivenWhilePlayingMoveThePauseButtonAndItsTouchArea) {
    resize(1170, 2532);
    auto& app = h.engine().app;
    app.pixelsPerPoint = 3;
    // The same 47 and 34 points as above, at 3 pixels a point. They are set after the table has
    // loaded, so the layout has to notice the change by itself.
    app.safeInsets = {141, 0, 102, 0};
    h.step();
    auto& pause = find("pauseButton");
    // The button's centre plus 38 canvas units gives its upper edge. It may be at most 2532 - 141
    // = 2391 pixels from the bottom.
    float top = view::screenPositionOf(pause).y + 38 * view::canvasScale();  // screen y points up
    EXPECT_LE(top, 2532 - 141 + 0.5f) << "the pause button is below the notch";
    // The touch area is placed in the world and the button on the canvas, so both are brought to
    // screen pixels first. If only one of them moved, taps would miss the button that is seen.
    Vec2 area = view::worldToScreen(h.scene().find("pauseButtonArea")->position().xy());
    EXPECT_NEAR(area.y, view::screenPositionOf(pause).y, 0.5f) << "its touch area follows it";
    // The grip's centre must be above the home bar by the 16-point gap, 48 pixels here, and its
    // own half height; the 1 allows for rounding.
    EXPECT_GE(gripPx().y, 102 + 48 + TableLayout::kGripHalfH * TableLayout::frameFor(1170, 2532).pixelsPerUnit - 1)
        << "the grip clears the home bar";
    app.safeInsets = {};
    app.pixelsPerPoint = 1;
}

TEST_F(TouchTable, TheLayoutIsTheSameAtStartAndAfterAResizeRoundTrip) {
    float start = tableWidthPx();
    // The 0.75 share that the layout rule asks of a 540-pixel window.
    EXPECT_GE(start, 405);
    Vec2 grip = gripPx();
    Vec2 bar = view::screenPositionOf(find("hudTop"));
    // The sizes in between use different rules, with bars at the sides, then extra height, so a
    // layout that builds on its previous state instead of the window's size would not return to
    // the start.
    resize(1000, 560);
    EXPECT_LT(tableWidthPx(), start);
    resize(400, 900);
    resize(1080, 1920);
    // 1080 x 1920 has exactly twice the sides of 540 x 960, so the same layout has to come out at
    // double size.
    EXPECT_NEAR(tableWidthPx(), 2 * start, 0.5f);
    resize(540, 960);
    EXPECT_NEAR(tableWidthPx(), start, 0.01f);
    EXPECT_NEAR(gripPx().x, grip.x, 0.01f);
    EXPECT_NEAR(gripPx().y, grip.y, 0.01f);
    EXPECT_NEAR(view::screenPositionOf(find("hudTop")).y, bar.y, 0.01f);
}

TEST_F(TouchTable, AFullRulerDragStrikesAsFirmlyAsKeyEight) {
    // Through the real touch path: the finger on the grip, dragged to the right edge.
    Vec2 g = gripPx();
    h.touchDown(g.x, g.y);
    h.step();
    // Ten moves with a step after each, so the drag is seen as a movement over several frames. It
    // ends at x = 539, the last pixel column of the 540-pixel window.
    for (int i = 1; i <= 10; ++i) {
        h.touchMove(g.x + (539 - g.x) * static_cast<float>(i) / 10, g.y);
        h.step();
    }
    auto& touch = *h.scene().find("touchM")->get<TouchAiming>();
    float coming = touch.comingPower();
    EXPECT_NEAR(coming, 8, 0.3f);
    auto number = h.scene().find("rulerNumber");
    ASSERT_TRUE(number && number->activeInHierarchy()) << "the coming power shows as a number";
    // The number begins with 7 because the full drag ends a little short of 8, within the 0.3
    // allowed above.
    EXPECT_EQ(number->get<platform::Text>()->text.substr(0, 1), "7");
    auto fill = h.scene().find("rulerFill");
    EXPECT_GT(fill->get<platform::Rect>()->width, 300) << "the ruler fills as it is dragged";
    EXPECT_GT(fill->get<platform::Sprite>()->color.r, 200) << "and turns red";
    auto grip = view::worldToScreen(h.scene().find("rulerGrip")->position().xy());
    // The finger goes to the edge, but the drawn grip has to stay on the screen and still end in
    // its last 60 pixels.
    EXPECT_LE(grip.x, 540) << "the ruler's grip never leaves the screen";
    EXPECT_GT(grip.x, 480);
    h.touchUp(539, g.y);
    h.step(2);
    ASSERT_TRUE(b.holds.onShoot);
    float touchSpeed = blackSpeed();

    // The second strike needs the same starting position as the first, otherwise the two speeds
    // could not be compared.
    load();
    h.pressKey(Key::Keypad8);
    h.step();
    h.pressKey(Key::Space);
    h.step(2);
    ASSERT_TRUE(b.holds.onShoot);
    float keySpeed = blackSpeed();
    // The ratio may be off by 5 percent, which leaves room for a drag that ends slightly below 8.
    EXPECT_NEAR(touchSpeed / keySpeed, 1.0, 0.05) << touchSpeed << " against " << keySpeed;
}

TEST_F(TouchTable, TheCueDrawsBackWithThePower) {
    auto stick = h.scene().find("cueStick");
    float rest = stick->localPosition().x;
    Vec2 g = gripPx();
    h.touchDown(g.x, g.y);
    // A step after every touch event lets the game see the press before the first move and measure
    // each pull by itself.
    h.step();
    h.touchMove(g.x + 150, g.y);
    h.step();
    float soft = stick->localPosition().x;
    h.touchMove(g.x + 400, g.y);
    h.step();
    float firm = stick->localPosition().x;
    // Drawing back means a smaller local x, and a pull of 400 pixels must take the cue further
    // back than one of 150.
    EXPECT_LT(soft, rest);
    EXPECT_LT(firm, soft);
    h.touchUp(g.x + 400, g.y);
    h.step();
    // The forward stroke is shown by an object of its own, so the cue stick can be back at rest in
    // the same step while the stroke plays for under half a second.
    EXPECT_TRUE(h.scene().find("cueStroke")->activeSelf()) << "the stroke forward plays";
    EXPECT_FLOAT_EQ(stick->localPosition().x, rest);
    h.run(0.5f);
    EXPECT_FALSE(h.scene().find("cueStroke")->activeSelf());
}

// A pull too short to strike: nothing is struck, the ruler and the cue are
// back at rest at once and a word says why, in the player's language, for a
// moment. A touch on the grip without a pull says nothing.
TEST_F(TouchTable, AReleaseTooSoftToStrikeSpringsBackAndSaysSo) {
    struct Case {
        int lang;
        const char* word;
    } cases[] = {{0, "Too soft"}, {1, "Слишком слабо"}};
    auto stick = h.scene().find("cueStick");
    const float stickRest = stick->localPosition().x;
    const float knobRest = h.scene().find("rulerGrip")->localPosition().x;
    for (auto& c : cases) {
        SCOPED_TRACE(c.word);
        b.settings.isLang = c.lang;
        platform::sdl::Script script;
        ASSERT_TRUE(platform::sdl::ScriptRunner::load(support::sourceFile("tests/scripts/too-soft.script"), script));
        // The script's times count from its own start.
        double t0 = h.engine().unscaledTime();
        // The script's times are written as if it began at 4 seconds. A command at 4.5 is moved to
        // t0 + 0.5, so the same file can run again for the second language. The shift has to come
        // before the script is moved into the runner.
        for (auto& cmd : script.commands) cmd.at += t0 - 4.0;
        platform::sdl::ScriptRunner runner(std::move(script));
        bool pulled = false;
        while (!runner.finished()) {
            // Input is given before the step, so the frame that follows already sees it.
            runner.update(h.engine().unscaledTime());
            h.step();
            // Remembers that the grip really moved more than 10 units while it was held. Without
            // this check, a script that missed the grip would also strike nothing, and the test
            // would pass for the wrong reason.
            if (b.holds.onPower) pulled = pulled || h.scene().find("rulerGrip")->localPosition().x > knobRest + 10;
        }
        h.step();
        ASSERT_TRUE(pulled) << "the script held the grip and pulled it";
        EXPECT_FALSE(b.holds.onShoot) << "nothing struck";
        EXPECT_EQ(blackSpeed(), 0);
        EXPECT_FLOAT_EQ(stick->localPosition().x, stickRest) << "the cue is back";
        EXPECT_FLOAT_EQ(h.scene().find("rulerGrip")->localPosition().x, knobRest) << "the grip is back";
        auto note = h.scene().find("rulerTooSoft");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->activeInHierarchy());
        EXPECT_EQ(note->get<platform::Text>()->text, c.word);
        h.run(0.5f);
        // The carrier gets half a second to return, unlike the cue and the grip, which are checked
        // at once.
        EXPECT_NEAR(h.scene().find("lineika")->position().x, TouchAiming::kRulerShown, 0.5f) << "the carrier too";
        EXPECT_TRUE(note->activeInHierarchy()) << "long enough to read";
        // Together with the half second before, this makes 2 seconds, by which time the word must
        // be gone.
        h.run(1.5f);
        EXPECT_FALSE(note->activeInHierarchy()) << "for a moment only";
    }
    // A touch on the grip that pulls nothing is no try.
    Vec2 g = gripPx();
    h.touchDown(g.x, g.y);
    h.step();
    h.touchUp(g.x, g.y);
    h.step(2);
    EXPECT_FALSE(h.scene().find("rulerTooSoft")->activeInHierarchy());
}

// Two balls touch when their centres are 2r = 39 apart, and a ball meets a cushion with its centre
// r from the edge. So the ball at y = 144, seen from y = -160, is met after 304 - 39 = 265, and
// the side cushion after 240 - 19.5 = 220.5. The nearer ball is listed second, so list order
// cannot decide the result.
TEST(AimContact, StopsAtTheFirstBallOrCushion) {
    constexpr float r = 19.5f;
    const Vec2 felt{240, 480};
    struct Case {
        const char* what;
        Vec2 from, dir;
        std::vector<Vec2> balls;
        // The index into balls, or -1 when a cushion is met first.
        int ball;
        // NAN means that the distance is not checked, as for the grazed ball, where only being hit
        // matters: it is 38 off the line, just under the 39 that would miss.
        float distance;
    } cases[] = {
        {"the nearer of two balls in line", {0, -160}, {0, 1}, {{0, 212}, {0, 144}}, 1, 144 + 160 - 2 * r},
        {"a ball just grazed", {0, -160}, {0, 1}, {{2 * r - 1, 100}}, 0, NAN},
        {"a ball behind is no contact", {0, -160}, {0, 1}, {{0, -300}}, -1, 480 - r + 160},
        {"the side cushion", {0, 0}, {1, 0}, {{0, 100}}, -1, 240 - r},
        {"the corner: the nearer cushion", {200, 400}, {0.6f, 0.8f}, {}, -1, (240 - r - 200) / 0.6f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = firstContact(c.from, c.dir, r, felt, c.balls.data(), static_cast<int>(c.balls.size()));
        EXPECT_EQ(hit.ball, c.ball);
        if (!std::isnan(c.distance)) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        }
        if (hit.ball >= 0) {
            // Holds for each ball hit, whatever the angle: the ghost is the moving ball's centre
            // at the moment of contact.
            EXPECT_NEAR(platform::distance(hit.ghost, c.balls[static_cast<size_t>(hit.ball)]), 2 * r, 1e-3)
                << "the ghost ball touches the struck ball";
            EXPECT_NEAR(hit.objectDir.length(), 1, 1e-4);
            Vec2 run = hit.objectEnd - c.balls[static_cast<size_t>(hit.ball)];
            EXPECT_GT(platform::dot(run, hit.objectDir), 0) << "the struck line runs on from the struck ball";
        } else {
            // For a cushion, the ghost's centre must lie within the felt less one radius on both
            // axes. In the corner case, the side is reached after about 34 and the end only after
            // about 76, so the side wins.
            EXPECT_TRUE(std::fabs(hit.ghost.x) <= felt.x - r + 1e-3 && std::fabs(hit.ghost.y) <= felt.y - r + 1e-3);
        }
    }
    // A cut: the struck ball leaves along the line of centres.
    auto cut = firstContact({0, 0}, {0, 1}, r, felt, std::vector<Vec2>{{20, 200}}.data(), 1);
    // The centres are 39 apart and 20 of that is sideways, so the direction's x is 20 / 39, about
    // 0.51. The temporary vector lives until the end of this statement, long enough for the call.
    EXPECT_GT(cut.objectDir.x, 0.4f);
}

TEST_F(TouchTable, TheGuideEndsAtTheRackThenAtTheCushion) {
    auto& guide = *logic().aimGuide->get<AimGuide>();
    EXPECT_EQ(guide.contact.ball, 1) << "straight up the table the first ball is the rack's point";
    auto white = logic().aimGuide->findChild("white");
    auto ghost = white->findChild("ghost");
    ASSERT_TRUE(ghost->activeInHierarchy());
    // The rack's first ball is at y = 144, and the ghost's centre is two radii, 39, before it.
    EXPECT_NEAR(ghost->position().y, 144 - 39, 0.5f);
    // The rack's point meets the ball behind it at once: its line stops there.
    EXPECT_LT(platform::distance(guide.contact.objectEnd, logic().balls[1]->position().xy()), 2.0f);
    // Turned to the side, the guide meets the cushion and no ball.
    logic().myCue->setAngle(0);
    h.step();
    EXPECT_EQ(guide.contact.ball, -1);
    EXPECT_NEAR(ghost->position().x, 240 - 19.5f, 0.5f);
    // The line of the struck ball has to disappear when no ball is struck, or the one from the
    // previous aim would stay on view.
    EXPECT_FALSE(white->findChild("objectLine")->activeInHierarchy());
}

TEST_F(TouchTable, TheLevelPopupStandsClearOfEveryPocket) {
    auto& panel = *logic().myPopup;
    auto r = panel.get<platform::Rect>();
    ASSERT_NE(r, nullptr);
    // Where the panel stands once slid in, in canvas units.
    Vec2 at = panel.parent()->position().xy() + Vec2{-2, 0};
    for (int i = 1; i <= 6; ++i) {
        auto pocket = h.scene().find("luza_" + std::to_string(i));
        // Pockets are placed in the world and the panel on the canvas, so the pocket is converted
        // before the two are compared.
        Vec2 c = view::worldToCanvas(pocket->position().xy());
        float rim = 40 * view::canvasHalfExtent().x / 360;  // the hole with its rim, generously
        // Two boxes are apart as soon as there is a gap on one axis, so either condition is
        // enough. The rim is added to the panel's half size, which treats the pocket as a square
        // and is stricter than its round shape.
        bool apart = std::fabs(c.x - at.x) > r->width / 2 + rim || std::fabs(c.y - at.y) > r->height / 2 + rim;
        EXPECT_TRUE(apart) << "pocket " << i;
    }
}

TEST_F(TouchTable, ThePauseButtonOpensThePauseWindowOnlyWhenTheBackKeyWould) {
    ASSERT_NE(h.scene().findActive("pauseButton"), nullptr);
    // While the level loads: refused, as the back key is.
    h.engine().loadSceneNow(game::scene::kTable);
    // Ten steps are far less than loading takes, so the tap falls into the opening pause.
    h.step(10);
    // The tap itself succeeds because the button is there; it is the controller that must refuse
    // to open the window.
    ASSERT_TRUE(h.tap("pauseButton"));
    h.step(2);
    EXPECT_FALSE(logic().pauseMenu->activeSelf());
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
    h.step();

    // Balls rolling: refused, as the back key is.
    h.pressKey(Key::Space);
    h.step(3);
    ASSERT_TRUE(b.holds.onShoot);
    ASSERT_TRUE(h.tap("pauseButton"));
    h.step(2);
    EXPECT_FALSE(logic().pauseMenu->activeSelf());
    EXPECT_EQ(h.engine().timeScale, 1);
    // Wait for the shot to end by itself, up to 15 seconds, because the next part needs a table at
    // rest.
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot && !b.holds.onPause; }, 15));
    h.run(0.5f);

    // Kept to show later that the tap on the button was not also taken as a touch that turns the
    // cue.
    float angle = logic().myCue->angle();
    ASSERT_TRUE(logic().changeStop());
    // Checked before the tap, so if the window stays closed it is clear whether the rule or the
    // button failed. The values printed are some of the game's state at that moment.
    ASSERT_TRUE(logic().pauseAllowed()) << b.game.onWin << b.level.numActiveBall << b.game.numBlackBall;
    ASSERT_TRUE(h.tap("pauseButton"));
    h.step(2);
    EXPECT_TRUE(logic().pauseMenu->activeSelf());
    // Game time stands still while the window is open, yet taps still have to work, or Resume
    // could not be pressed.
    EXPECT_EQ(h.engine().timeScale, 0);
    EXPECT_TRUE(b.holds.onPause);
    EXPECT_FLOAT_EQ(logic().myCue->angle(), angle) << "the tap on the button is no turn";
    // A second tap does not close it: Resume does.
    h.tap("pauseButton");
    h.step(2);
    EXPECT_TRUE(logic().pauseMenu->activeSelf());
    ASSERT_TRUE(h.tap("ResumeGame"));
    h.step(2);
    EXPECT_FALSE(logic().pauseMenu->activeSelf());
    EXPECT_EQ(h.engine().timeScale, 1);

    // With the video offer open: refused.
    logic().videoCanvas->get<platform::Canvas>()->enabled = true;
    h.tap("pauseButton");
    h.step(2);
    EXPECT_FALSE(logic().pauseMenu->activeSelf());
}

TEST_F(TouchTable, TheBarCountsTheScoreUpAndALostBlackBallPulsesRed) {
    auto& score = *h.scene().find("scoreValue")->get<platform::Text>();
    EXPECT_EQ(score.text, "0000");
    // Only the game's value is set; the display has to notice it in its own update and count
    // towards it over the following second.
    b.game.myScore = 250;
    h.step();
    EXPECT_NE(score.text, "0250") << "it counts, not jumps";
    h.run(1.0f);
    EXPECT_EQ(score.text, "0250");

    auto& counter = *h.scene().find("xBBall");
    // The foul changes the game's state only, so the display is then told by message to refresh
    // its counters, which starts the pulse.
    logic().outcome.payFoul(b.game);  // as the shot's outcome loses one
    logic().scoreDisplay->send("refreshCounters");
    h.run(0.5f);
    EXPECT_GT(counter.get<platform::Text>()->color.r, 200);
    EXPECT_LT(counter.get<platform::Text>()->color.g, 120) << "red while it pulses";
    h.run(1.5f);
    EXPECT_GT(counter.get<platform::Text>()->color.g, 200) << "back to its ink";
    // The pulse also changes the counter's size, so the scale must be exactly 1 again, or repeated
    // fouls could leave it larger or smaller.
    EXPECT_FLOAT_EQ(counter.localScale().x, 1);
}

}  // namespace
