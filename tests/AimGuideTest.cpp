// The aim guide against the table it forecasts: the struck ball's line must
// be the direction the real shot gives it (thin cuts, full hits, a ball at
// a cushion, soft and firm), lines never leave the felt, a rule that may
// bend the ball fades the line, the power tick and the forecast's ends.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/AimGuide.h"
#include "table/Ball.h"
#include "table/PocketHole.h"
#include "table/ShotForecast.h"
#include "table/TableController.h"

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr float kR = 19.5f;
constexpr float kRadToDeg = 57.29578f;

float angleBetween(Vec2 a, Vec2 b) {
    float c = platform::dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * kRadToDeg;
}

class AimGuideTable : public ::testing::Test {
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
    GameObject& ball(int i) { return i == 0 ? *logic().blackBall : *logic().balls[static_cast<size_t>(i)]; }

    // The black ball at `cue`, one white ball at `obj`, the others off the
    // table; after the break, with no aim help. The cue aimed so the black
    // ball passes the white one at `offset` (0 a full hit, near 2r a thin cut).
    void place(Vec2 cue, Vec2 obj, float offset) {
        b.level.numShoot = 3;
        b.levels.chance.fill(0);
        for (int i = 2; i <= 6; ++i) ball(i).setActive(false);
        ball(0).setPosition(Vec3{cue.x, cue.y, 0});
        ball(1).setPosition(Vec3{obj.x, obj.y, 0});
        logic().myCue->setPosition(Vec3{cue.x, cue.y, 0});
        Vec2 d = obj - cue;
        float a = std::atan2(d.y, d.x) - std::asin(offset / d.length());
        logic().myCue->setAngle(a * kRadToDeg);
        h.run(1.0f);  // the moved balls fall asleep again, as between shots
    }
    // Strikes as the guide shows and returns the struck ball's first direction.
    Vec2 strikeAndWatch(float power) {
        logic().setShoot(power);
        auto body = ball(1).get<platform::Body>();
        for (int i = 0; i < 600; ++i) {
            h.step();
            if (body->velocity().length() > 0) return body->velocity();
        }
        return {};
    }
};

TEST_F(AimGuideTable, TheStruckLineIsTheDirectionTheShotGives) {
    struct Case {
        const char* what;
        Vec2 cue, obj;
        float offset;  // of the black ball's path from the white ball's centre
        float power;
    } cases[] = {
        {"full hit", {0, -200}, {0, 100}, 0, 3},
        {"half ball", {0, -200}, {20, 150}, kR, 3},
        {"thin cut", {-100, -250}, {50, 120}, 1.8f * kR, 3},
        {"thinnest cut", {0, -300}, {0, 0}, 1.95f * kR, 4},
        {"soft cut", {60, -100}, {0, 0}, 1.2f * kR, 1.5f},
        {"firm cut", {-150, -400}, {100, 200}, 1.5f * kR, 8},
        {"ball near a cushion", {0, 0}, {215, 200}, 1.0f * kR, 3},
        {"ball on the cushion", {-100, 100}, {240 - kR, 300}, -0.8f * kR, 3},
        {"short range", {0, 0}, {0, 50}, 0.7f * kR, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.cue, c.obj, c.offset);
        guide().restPower = c.power;
        h.step();
        ASSERT_EQ(guide().contact.ball, 1);
        Vec2 shown = guide().contact.objectDir;
        // What plain geometry would have drawn, for the record.
        Vec2 ghost = guide().contact.ghost;
        Vec2 geometric = (c.obj - ghost).normalized();
        Vec2 real = strikeAndWatch(guide().power);
        ASSERT_GT(real.length(), 0) << "the white ball never moved";
        EXPECT_LT(angleBetween(shown, real), 0.05f)
            << "geometry alone would be " << angleBetween(geometric, real) << " degrees off";
        // Put the table back for the next case.
        for (int i = 0; i <= 6; ++i) {
            ball(i).setActive(true);
            if (auto bd = ball(i).get<platform::Body>()) bd->setVelocity({});
        }
        logic().setStop();
        h.step();
    }
}

// The power keys choose what Space strikes: the guide shows that power from
// the key on, so the struck line is where the keyed shot sends the ball. A
// ruler strike in between shows its own power only while the ruler is held:
// let go, the guide is back on what Space strikes (5 before any key).
TEST_F(AimGuideTable, APowerKeySetsThePowerTheGuideShowsUntilTheStrike) {
    b.game.numBlackBall = 9;  // a ruler strike here may cost a black ball
    struct Case {
        const char* what;
        std::vector<platform::Key> keys;  // pressed in turn
        float rulerPx;                    // then a ruler strike dragged this far (0: none), then Space
        float power;
    } cases[] = {
        // First: no key has been pressed in this game yet.
        {"a ruler strike, no key", {}, 170, 5},
        {"one key", {platform::Key::Keypad5}, 0, 5},
        {"two keys", {platform::Key::Keypad9, platform::Key::Keypad2}, 0, 2},
        {"a key, then a ruler strike", {platform::Key::Keypad8}, 120, 8},
    };
    auto putBack = [&] {
        for (int i = 0; i <= 6; ++i) {
            ball(i).setActive(true);
            if (auto bd = ball(i).get<platform::Body>()) bd->setVelocity({});
        }
        logic().setStop();
        h.step();
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A 35-unit cut: the struck ball's line turns with the power.
        place({-20, -100}, {40, 120}, 35);
        // A power no key gives, so the key is seen to change it.
        if (!c.keys.empty()) guide().restPower = 3.7f;
        h.step();
        for (auto k : c.keys) {
            h.pressKey(k);
            h.step(2);
        }
        if (c.rulerPx > 0) {
            Vec2 grip = platform::view::worldToScreen(h.scene().find("powerPoint")->position().xy());
            h.touchDown(grip.x, grip.y);
            h.step();
            h.touchMove(grip.x + c.rulerPx, grip.y);
            h.step(2);
            ASSERT_NE(guide().power, c.power) << "while held the guide shows the ruler's power";
            h.touchUp(grip.x + c.rulerPx, grip.y);
            h.step(2);
            ASSERT_TRUE(b.holds.onShoot) << "the ruler struck";
            ASSERT_TRUE(h.runUntil([&] { return logic().myCue->activeSelf() && !b.holds.onShoot; }, 30));
            putBack();
            place({-20, -100}, {40, 120}, 35);
        }
        EXPECT_FLOAT_EQ(guide().power, c.power);
        ASSERT_EQ(guide().contact.ball, 1);
        Vec2 shown = guide().contact.objectDir;
        auto body = ball(1).get<platform::Body>();
        h.pressKey(platform::Key::Space);
        Vec2 real;
        for (int i = 0; i < 600 && real.length() == 0; ++i) {
            h.step();
            real = body->velocity();
        }
        ASSERT_GT(real.length(), 0) << "the white ball never moved";
        EXPECT_LT(angleBetween(shown, real), 0.05f) << "the guide showed another power than Space struck";
        putBack();
    }
}

TEST_F(AimGuideTable, LinesStopAtTheFirstThingTheyMeetAndStayOnTheFelt) {
    place({0, -300}, {100, 300}, 0.9f * kR);
    guide().restPower = 6;
    h.step();
    auto& f = guide().forecast;
    ASSERT_EQ(f.struck, 1);
    EXPECT_NE(f.object.end, ShotLine::End::None);
    EXPECT_NE(f.blackAfter.end, ShotLine::End::None);
    Vec2 end = guide().contact.objectEnd;
    EXPECT_LE(std::fabs(end.x), 240.0f);
    EXPECT_LE(std::fabs(end.y), 480.0f);
    // Soft, the struck ball stops short: its line ends where it would rest.
    place({0, -60}, {20, 0}, 0);
    guide().restPower = 1.5f;
    h.step();
    EXPECT_EQ(guide().forecast.object.end, ShotLine::End::Rest);
    EXPECT_LT(std::fabs(guide().contact.objectEnd.y), 460.0f);
}

TEST_F(AimGuideTable, AStruckLineIntoAPocketEndsInItsMouth) {
    // The black ball sent through the white one straight along the line of centres.
    // On the corner pocket's diagonal, clear of both cushions' ends.
    Vec2 obj{150, 390};
    Vec2 dir = Vec2{1, 1}.normalized();
    place(obj - dir * 200, obj, 0);
    guide().restPower = 4;
    h.step();
    EXPECT_EQ(guide().forecast.object.end, ShotLine::End::Pocket);
    EXPECT_EQ(guide().forecast.object.pocket, 2);
}

// What the guide promises near a pocket against what the shot then does: a
// lit ring only on the pocket the struck ball really drops into, a rattle
// that drops told apart from a jaw that turns the ball away (a stop mark),
// and a red ring with the lost black ball where the black ball drops.
TEST_F(AimGuideTable, TheLitPocketIsWhereTheShotReallyEnds) {
    struct Case {
        const char* what;
        Vec2 cue, obj;
        float angle, power;
        ShotLine::End end;  // the struck ball's forecast
        bool rattle;
        int dropsIn;        // the pocket the struck ball really drops into, 0: none
        int scratch;        // the pocket the black ball really drops into, 0: none
    } cases[] = {
        {"a pot", {0, 240}, {150, 390}, 45.5f, 4, ShotLine::End::Pocket, false, 2, 0},
        {"a rattle that drops", {0, 240}, {150, 390}, 43, 4, ShotLine::End::Pocket, true, 2, 0},
        {"a jaw that turns it away", {0, 240}, {150, 390}, 47.5f, 4, ShotLine::End::Jaw, false, 0, 0},
        {"the cushion by a pocket", {0, 240}, {150, 390}, 50, 4, ShotLine::End::Jaw, false, 0, 0},
        {"a scratch", {150, 390}, {-100, 0}, 45, 3, ShotLine::End::None, false, 0, 2},
    };
    auto white = logic().aimGuide->findChild("white");
    auto shown = [&](const char* name) { return white->findChild(name)->activeInHierarchy(); };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.level.numShoot = 3;
        b.levels.chance.fill(0);
        b.game.numBlackBall = 3;
        for (int i = 2; i <= 6; ++i) ball(i).setActive(false);
        for (int i = 0; i <= 1; ++i) {
            ball(i).setActive(true);
            ball(i).get<Ball>()->setBallOn();
        }
        ball(0).setPosition(Vec3{c.cue.x, c.cue.y, 0});
        ball(1).setPosition(Vec3{c.obj.x, c.obj.y, 0});
        logic().setStop();
        logic().myCue->setPosition(Vec3{c.cue.x, c.cue.y, 0});
        logic().myCue->setAngle(c.angle);
        h.run(1.0f);
        guide().restPower = c.power;
        h.step();
        auto f = guide().forecast;
        if (c.end != ShotLine::End::None) {
            ASSERT_EQ(f.struck, 1);
            EXPECT_EQ(f.object.end, c.end);
            EXPECT_EQ(f.object.rattle, c.rattle);
        }
        EXPECT_EQ(guide().litPocket(), c.dropsIn);
        EXPECT_EQ(shown("pocketRing"), c.dropsIn != 0);
        EXPECT_EQ(shown("objectStop"), c.end == ShotLine::End::Jaw) << "a stop mark where a jaw stops it";
        EXPECT_EQ(guide().scratchPocket(), c.scratch);
        EXPECT_EQ(shown("scratchRing"), c.scratch != 0);
        EXPECT_EQ(shown("scratchMark"), c.scratch != 0);
        if (c.dropsIn) {
            // The struck line runs on into the pocket's mouth, past the felt's edge.
            auto line = white->findChild("objectLine");
            Vec2 hole = guide().holes[static_cast<size_t>(c.dropsIn)]->position().xy();
            Vec2 tip = line->position().xy() + Vec2{std::cos(line->angle() / kRadToDeg), std::sin(line->angle() / kRadToDeg)} *
                                                (line->get<platform::Rect>()->width / 2);
            EXPECT_LT(platform::distance(tip, hole), 30.0f) << "the line stops short of the pocket";
        }

        logic().setShoot(c.power);
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot && logic().myCue->activeSelf(); }, 20));
        auto struck = ball(1).get<Ball>();
        int real = struck->ballOff && struck->holeObj ? struck->holeObj->get<PocketHole>()->myNumber : 0;
        EXPECT_EQ(real, c.dropsIn) << "where the struck ball really went";
        auto black = ball(0).get<Ball>();
        EXPECT_EQ(black->ballOff || b.game.numBlackBall < 3, c.scratch != 0) << "the black ball really dropped";
    }
}

TEST_F(AimGuideTable, RulesThatMayBendTheBallFadeItsLine) {
    // On the corner pocket's diagonal, clear of both cushions' ends.
    Vec2 obj{150, 390};
    Vec2 dir = Vec2{1, 1}.normalized();
    place(obj - dir * 200, obj, 0);
    h.step();
    EXPECT_FALSE(guide().ruleMayBend) << "no help on this level: the physics alone";
    b.levels.chance.fill(100);
    b.level.numShoot = 4;  // another shot number redraws
    h.step();
    EXPECT_TRUE(guide().ruleMayBend) << "the aim help may turn a ball running at a pocket";
    b.level.numShoot = 0;
    b.levels.chance.fill(0);
    h.step();
    EXPECT_TRUE(guide().ruleMayBend) << "the break scatters the struck ball";
}

// Draws the table headless twice, with and without the guide: every pixel
// the guide changes lies on the felt, whatever the aim, or in the pocket it lights.
TEST_F(AimGuideTable, TheGuideNeverLeavesTheFeltOnAScreenshot) {
    constexpr int kW = 540, kH = 960;
    platform::sdl::Window::prepareDrivers(true);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface* with = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* without = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(with && without);
    h.engine().app.screenWidth = kW;
    h.engine().app.screenHeight = kH;
    h.step();
    auto shoot = [&](SDL_Surface* target) {
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        {
            platform::sdl::Renderer renderer(r);
            renderer.draw(h.scene());
        }
        SDL_DestroyRenderer(r);
    };
    struct Case {
        const char* what;
        Vec2 cue, obj;
        float offset, power;
    } cases[] = {
        {"a cut up into the head-up bar's side", {-100, 200}, {0, 420}, 0.6f * kR, 9},
        {"a thin cut along the top cushion", {-200, 380}, {100, 450}, 1.7f * kR, 9},
        {"a ball at the side cushion", {0, -300}, {215, 0}, -0.5f * kR, 9},
        {"into the bottom corner", {0, 0}, {-180, -420}, 0.2f * kR, 9},
        {"a soft cut", {0, 0}, {60, 120}, 1.0f * kR, 1.5f},
    };
    Vec2 lo = platform::view::worldToScreen({-240, -480}), hi = platform::view::worldToScreen({240, 480});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.cue, c.obj, c.offset);
        guide().restPower = c.power;
        h.step();
        ASSERT_EQ(guide().contact.ball, 1);
        shoot(with);
        logic().aimGuide->setActive(false);
        shoot(without);
        logic().aimGuide->setActive(true);
        // Off the felt only into the pocket the guide lights (its ring and the line into its mouth).
        int lit = guide().litPocket() ? guide().litPocket() : guide().scratchPocket();
        Vec2 hole = lit ? logic().aimGuide->get<AimGuide>()->holes[static_cast<size_t>(lit)]->position().xy() : Vec2{};
        float holeR = lit ? logic().aimGuide->get<AimGuide>()->holes[static_cast<size_t>(lit)]
                                ->get<platform::Collider>()->radius : 0;
        Vec2 holePx = platform::view::worldToScreen(hole);
        float ringPx = platform::view::worldToScreen(hole + Vec2{holeR + AimGuide::kRingGap + 6, 0}).x - holePx.x;
        int changed = 0, outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto a = static_cast<const Uint8*>(with->pixels) + y * with->pitch + x * 4;
                auto b2 = static_cast<const Uint8*>(without->pixels) + y * without->pitch + x * 4;
                if (std::abs(a[0] - b2[0]) + std::abs(a[1] - b2[1]) + std::abs(a[2] - b2[2]) < 24) continue;
                ++changed;
                float sx = static_cast<float>(x) + 0.5f, sy = static_cast<float>(kH - 1 - y) + 0.5f;
                bool inRing = lit && platform::distance(Vec2{sx, sy}, holePx) <= ringPx;
                if ((sx < lo.x - 1 || sx > hi.x + 1 || sy < lo.y - 1 || sy > hi.y + 1) && !inRing) ++outside;
            }
        EXPECT_GT(changed, 200) << "the guide is drawn";
        EXPECT_EQ(outside, 0) << "guide pixels off the felt";
    }
    SDL_FreeSurface(with);
    SDL_FreeSurface(without);
}

// The power tick: while the ruler is held it marks where the black ball
// would stop on a free table, and the real shot stops there.
TEST_F(AimGuideTable, ThePowerTickMarksWhereTheBlackBallStops) {
    b.game.numBlackBall = 9;  // each shot here is a foul: no white ball on the table
    for (int i = 1; i <= 6; ++i) ball(i).setActive(false);
    ball(0).setPosition(Vec3{0, -420, 0});
    logic().myCue->setPosition(Vec3{0, -420, 0});
    logic().myCue->setAngle(90);
    h.run(1.0f);
    auto tick = logic().aimGuide->findChild("white")->findChild("powerTick");
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->activeInHierarchy()) << "no tick while the ruler rests";
    for (float dragPx : {120.0f, 170.0f, 230.0f}) {
        SCOPED_TRACE(dragPx);
        Vec2 grip = platform::view::worldToScreen(h.scene().find("powerPoint")->position().xy());
        h.touchDown(grip.x, grip.y);
        h.step();
        h.touchMove(grip.x + dragPx, grip.y);
        h.step(2);
        float tickAt = guide().rollTick;
        float held = guide().power;
        ASSERT_GT(tickAt, 0);
        ASSERT_TRUE(tick->activeInHierarchy());
        EXPECT_NEAR(tick->position().y - (-420), tickAt, 0.01f);
        Vec2 from = ball(0).position().xy();
        h.touchUp(grip.x + dragPx, grip.y);
        auto body = ball(0).get<platform::Body>();
        h.step(2);
        ASSERT_TRUE(h.runUntil([&] { return body->velocity().length() == 0; }, 20));
        EXPECT_NEAR(platform::distance(from, ball(0).position().xy()), tickAt, 1.0f) << "the real roll";
        ASSERT_TRUE(h.runUntil([&] { return logic().myCue->activeSelf() && !b.holds.onShoot; }, 20));
        h.step();
        EXPECT_FLOAT_EQ(guide().power, static_cast<float>(logic().shootPower))
            << "let go, the guide shows what Space strikes, not the ruler's " << held;
        ball(0).setPosition(Vec3{0, -420, 0});
        logic().myCue->setPosition(Vec3{0, -420, 0});
        logic().myCue->setAngle(90);
        h.run(1.0f);
    }
}

// Past a cushion the tick stands where the black ball alone would stop after
// the bounce, and the real shot stops there; a run that would drop into a
// pocket shows no tick.
TEST_F(AimGuideTable, ThePowerTickFollowsTheBallOffTheCushions) {
    struct Case {
        const char* what;
        Vec2 from;
        float angle, dragPx;
        bool shown;
    } cases[] = {
        {"back off the top cushion", {0, -200}, 90, 330, true},
        {"off the side cushion", {-100, -300}, 20, 300, true},
        {"into the top right pocket", {150, 390}, 45, 200, false},
    };
    b.game.numBlackBall = 9;  // each shot here is a foul: no white ball on the table
    for (int i = 1; i <= 6; ++i) ball(i).setActive(false);
    auto tick = logic().aimGuide->findChild("white")->findChild("powerTick");
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ball(0).get<Ball>()->setBallOn();
        ball(0).setPosition(Vec3{c.from.x, c.from.y, 0});
        logic().myCue->setPosition(Vec3{c.from.x, c.from.y, 0});
        logic().myCue->setAngle(c.angle);
        h.run(1.0f);
        Vec2 grip = platform::view::worldToScreen(h.scene().find("powerPoint")->position().xy());
        h.touchDown(grip.x, grip.y);
        h.step();
        h.touchMove(grip.x + c.dragPx, grip.y);
        h.step(2);
        EXPECT_EQ(tick->activeInHierarchy(), c.shown);
        Vec2 at = tick->position().xy();
        h.touchUp(grip.x + c.dragPx, grip.y);
        h.step(2);
        ASSERT_TRUE(b.holds.onShoot);
        auto body = ball(0).get<platform::Body>();
        bool dropped = false;
        ASSERT_TRUE(h.runUntil([&] {
            dropped = dropped || ball(0).get<Ball>()->ballOff;
            return dropped || body->velocity().length() == 0;
        }, 20));
        EXPECT_EQ(dropped, !c.shown) << "the tick is gone where the ball drops";
        if (c.shown) EXPECT_LT(platform::distance(at, ball(0).position().xy()), 1.0f) << "the real shot stops at the tick";
        ASSERT_TRUE(h.runUntil([&] { return logic().myCue->activeSelf() && !b.holds.onShoot; }, 30));
        h.step();
    }
}

TEST(ShotForecastProbe, TheForecastLeavesTheWorldAsItWas) {
    support::Harness h;
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    h.run(3.5f);
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    std::vector<Vec2> before;
    for (int i = 1; i <= 6; ++i) before.push_back(logic.balls[static_cast<size_t>(i)]->position().xy());
    auto& g = *logic.aimGuide->get<AimGuide>();
    for (float p : {1.0f, 4.0f, 9.0f}) {
        g.power = p;
        g.refresh();
    }
    for (int i = 1; i <= 6; ++i) {
        auto o = logic.balls[static_cast<size_t>(i)];
        EXPECT_EQ(o->position().xy(), before[static_cast<size_t>(i - 1)]);
        EXPECT_TRUE(o->get<platform::Body>()->isSleeping());
    }
    EXPECT_FALSE(platform::physicsMoving());
}

}  // namespace
