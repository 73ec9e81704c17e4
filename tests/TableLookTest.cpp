// The table as a player sees it, drawn by the software renderer: the cue
// goes under the head-up bar and never over its counters, and a points text
// over the pocket the guide runs to leaves the aim in view. With
// SIXPOCKETS_LOOK_DIR set the pictures are written there as PNGs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Screenshots.h"
#include "platform/sdl/Window.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/Ball.h"
#include "table/screens/AimClearance.h"
#include "table/screens/MessagePopup.h"
#include "table/screens/ScoreDisplay.h"

using namespace platform;

namespace {

class TableLook : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();
    int w = 0, hgt = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<sdl::Renderer> renderer;

    void SetUp() override {
        std::tie(w, hgt) = GetParam();
        sdl::Window::prepareDrivers(true);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, hgt, 32, SDL_PIXELFORMAT_RGBA32);
        sdlRenderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdlRenderer, nullptr);
        h.engine().app.screenWidth = w;
        h.engine().app.screenHeight = hgt;
        renderer = std::make_unique<sdl::Renderer>(sdlRenderer);
        platform::random::seed(7);
        // A later game: the first game's coach would turn the cue these tests aim.
        b.settings.contPlay = 1;
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
        ASSERT_TRUE(h.runUntil([&] { return !h.scene().find("myPopup")->get<MessagePopup>()->isOn; }, 6));
    }
    void TearDown() override {
        renderer.reset();
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (surface) SDL_FreeSurface(surface);
    }
    GameObject& obj(const std::string& n) { return *h.scene().find(n); }
    GameObject& ball(int i) { return obj(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i)); }

    // Draws the frame into a copy of its pixels (and a PNG when asked for).
    std::vector<Uint8> draw(const std::string& name) {
        renderer->invalidate();
        renderer->draw(h.scene());
        SDL_RenderPresent(sdlRenderer);
        if (const char* dir = std::getenv("SIXPOCKETS_LOOK_DIR"))
            sdl::Screenshots::save(sdlRenderer, std::string(dir) + "/" + name + "-" + std::to_string(w) + "x" +
                                                    std::to_string(hgt) + ".png");
        auto p = static_cast<const Uint8*>(surface->pixels);
        return {p, p + surface->pitch * hgt};
    }
    // The largest difference of a colour channel between two frames inside a
    // window box (pixels, y down).
    int largestChange(const std::vector<Uint8>& a, const std::vector<Uint8>& c, int x0, int y0, int x1, int y1) const {
        int most = 0;
        for (int y = std::max(0, y0); y < std::min(hgt, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                for (int k = 0; k < 3; ++k) {
                    size_t i = static_cast<size_t>(y) * surface->pitch + static_cast<size_t>(x) * 4 + k;
                    most = std::max(most, std::abs(a[i] - c[i]));
                }
        return most;
    }
    // A canvas part's box in window pixels, y down.
    void boxOf(GameObject& o, int& x0, int& y0, int& x1, int& y1) {
        auto r = o.get<Rect>();
        Vec2 c = view::canvasToScreen(o.position().xy());
        float s = view::canvasScale();
        x0 = static_cast<int>(c.x - r->width * s / 2), x1 = static_cast<int>(c.x + r->width * s / 2);
        y0 = hgt - static_cast<int>(c.y + r->height * s / 2), y1 = hgt - static_cast<int>(c.y - r->height * s / 2);
    }
    void aim(Vec2 black, float angle) {
        for (int i = 1; i <= 6; ++i)
            if (i != 1) ball(i).get<Ball>()->hideOn();
        ball(0).setPosition(Vec3{black.x, black.y, 0});
        obj("myCue").setPosition(Vec3{black.x, black.y, 0});
        obj("myCue").setAngle(angle);
        h.step(2);
    }
};

TEST_P(TableLook, TheCueGoesUnderTheHeadUpBarAndNeverOverItsCounters) {
    // The black ball high on the right, the stick behind it up and to the
    // right: right across the black-ball counter.
    ball(1).setPosition(Vec3{-150, -300, 0});
    aim({170, 400}, 250);
    auto withCue = draw("cue-under-bar");
    obj("myCue").setActive(false);
    auto without = draw("cue-hidden");
    int x0, y0, x1, y1;
    boxOf(obj("hudTop"), x0, y0, x1, y1);
    // Inside the bar's rounded corners and soft edge; a level or two of
    // rounding between two draws of the same picture is no cue.
    int corner = static_cast<int>(30 * view::canvasScale()) + 1;
    EXPECT_LE(largestChange(withCue, without, x0 + corner, y0 + 2, x1 - corner, y1 - 2), 4)
        << "the cue shows on the bar";
    boxOf(obj("xBBall"), x0, y0, x1, y1);
    EXPECT_LE(largestChange(withCue, without, x0, y0, x1, y1), 4) << "the cue crosses the black-ball counter";
    obj("myCue").setActive(true);
}

TEST_P(TableLook, PointsOverThePocketTheGuideRunsToLeaveThePocketInView) {
    // A straight shot at ball 1 into the top left pocket, just after ball 2
    // fell there: its points pop up over that pocket.
    ball(1).setPosition(Vec3{-150, 330, 0});
    Vec2 black{-40, 210};
    Vec2 d = Vec2{-150, 330} - black;
    aim(black, std::atan2(d.y, d.x) * 57.2957795f);
    b.levels.gameType[static_cast<size_t>(b.game.numLevel)] = 1;
    auto& display = *obj("myUIX").get<ScoreDisplay>();
    display.setScore(1);
    h.run(1.8f);
    auto& text = *display.textScore[1];
    ASSERT_EQ(text.get<Text>()->color.a, 255);
    auto shown = draw("aim-after-pot");
    text.get<Opacity>()->value = 0;
    auto bare = draw("aim-after-pot-bare");
    // The pocket and its mouth, where the struck ball's line ends.
    Vec2 pocket = view::worldToScreen(obj("lunka_1").position().xy());
    int r =
        static_cast<int>(40 * view::canvasScale() * (view::worldToCanvas({1, 0}).x - view::worldToCanvas({0, 0}).x));
    int px = static_cast<int>(pocket.x), py = hgt - static_cast<int>(pocket.y);
    int change = largestChange(shown, bare, px - r, py - r, px + r, py + r);
    EXPECT_GT(change, 10) << "the points are there";
    // Faded only as far as the points still read: the pocket shows through the rest.
    EXPECT_LE(change, static_cast<int>(255 * AimClearance::kTextFaded) + 2) << "at most an 80 % veil over the pocket";
}

TEST_P(TableLook, TheMessageAtAShotsEndLeavesTheAimInView) {
    // An aim into the top right pocket as "Excellent !!!" comes up.
    ball(1).setPosition(Vec3{150, 330, 0});
    Vec2 black{40, 210};
    Vec2 d = Vec2{150, 330} - black;
    aim(black, std::atan2(d.y, d.x) * 57.2957795f);
    b.level.numDoubleShoot = 2;
    obj("myPopup").send("setText", std::string("great"));
    h.run(1.0f);
    auto shown = draw("aim-popup");
    obj("myPopup").get<Opacity>()->value = 0;
    auto bare = draw("aim-popup-bare");
    float s = view::canvasScale() * (view::worldToCanvas({1, 0}).x - view::worldToCanvas({0, 0}).x);  // pixels per unit
    for (Vec2 at : {black, Vec2{150, 330}, obj("lunka_2").position().xy()}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        Vec2 p = view::worldToScreen(at);
        int r = static_cast<int>(30 * s), px = static_cast<int>(p.x), py = hgt - static_cast<int>(p.y);
        EXPECT_LE(largestChange(shown, bare, px - r, py - r, px + r, py + r), 4);
    }
    int x0, y0, x1, y1;
    boxOf(obj("myPopup"), x0, y0, x1, y1);
    EXPECT_GT(largestChange(shown, bare, x0, y0, x1, y1), 100) << "the message is there, in full";
}

TEST_P(TableLook, PointsOverEveryPocketStayWhollyInTheWindow) {
    b.levels.gameType[static_cast<size_t>(b.game.numLevel)] = 1;
    auto& display = *obj("myUIX").get<ScoreDisplay>();
    const int margin = static_cast<int>(ScoreDisplay::kEdgeMargin * view::canvasScale());
    for (int pocket = 1; pocket <= 6; ++pocket) {
        SCOPED_TRACE("pocket " + std::to_string(pocket));
        display.setScore(pocket);
        auto& text = *display.textScore[static_cast<size_t>(pocket)];
        h.run(1.8f);  // popped to full size
        text.get<Opacity>()->value = 1;
        int x0, y0, x1, y1;
        boxOf(text, x0, y0, x1, y1);
        EXPECT_GE(x0, margin - 1);
        EXPECT_LE(x1, w - margin + 1);
        EXPECT_GE(y0, margin - 1);
        EXPECT_LE(y1, hgt - margin + 1);
        // And so on screen: nothing of it reaches the window's outer pixels.
        auto shown = draw("points-" + std::to_string(pocket));
        text.get<Opacity>()->value = 0;
        auto bare = draw("points-bare-" + std::to_string(pocket));
        EXPECT_GT(largestChange(shown, bare, x0, y0, x1, y1), 100) << "the points are there";
        EXPECT_LE(largestChange(shown, bare, 0, 0, 3, hgt), 4) << "at the left edge";
        EXPECT_LE(largestChange(shown, bare, w - 3, 0, w, hgt), 4) << "at the right edge";
        text.get<Opacity>()->value = 1;
        h.run(3.5f);  // faded out on its own time
    }
}

// While an end screen is up its messages (the win bonus, the total) stand in
// the panel's empty part: over the panel, clear of its star, title, score and buttons.
TEST_P(TableLook, AnEndScreensMessagesStandWhereItsPanelIsEmpty) {
    struct Case {
        const char *screen, *key;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"winner", "win", {"winnerCup", "Winner", "winnerScore", "Continue"}},
        {"gameOverObj", "continueScore", {"gameOverTitle", "gameOverObjScore", "Continue_S", "MainMenu_S"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // An aim across the table under the panel's empty part: on the table
        // the popup would leave it for the top; here it neither moves nor fades.
        float y = view::canvasToWorld(obj(std::string(c.screen) + "PopupSpot").position().xy()).y;
        ball(1).setPosition(Vec3{150, y + 10, 0});
        aim({-150, y}, std::atan2(10.0f, 300.0f) * 57.2957795f);
        obj(c.screen).setActive(true);
        obj("myPopup").send("setText", std::string(c.key));
        h.run(1.0f);  // slid in and settled
        auto& popup = obj("myPopup");
        ASSERT_TRUE(popup.get<MessagePopup>()->isOn);
        EXPECT_FLOAT_EQ(popup.get<Opacity>()->value, 1.0f);
        int x0, y0, x1, y1, px0, py0, px1, py1;
        boxOf(popup, x0, y0, x1, y1);
        boxOf(obj(std::string(c.screen) + "Panel"), px0, py0, px1, py1);
        EXPECT_TRUE(x0 >= px0 && x1 <= px1 && y0 >= py0 && y1 <= py1) << "inside the panel";
        auto shown = draw(std::string("end-popup-") + c.screen);
        popup.get<Opacity>()->value = 0;
        auto bare = draw(std::string("end-popup-bare-") + c.screen);
        popup.get<Opacity>()->value = 1;
        EXPECT_GT(largestChange(shown, bare, x0, y0, x1, y1), 100) << "the message is there, above the panel";
        for (const char* part : c.parts) {
            SCOPED_TRACE(part);
            int a0, b0, a1, b1;
            boxOf(obj(part), a0, b0, a1, b1);
            EXPECT_TRUE(a1 <= x0 || x1 <= a0 || b1 <= y0 || y1 <= b0) << "apart from the popup's box";
            EXPECT_LE(largestChange(shown, bare, a0, b0, a1, b1), 4) << "nothing of the popup drawn there";
        }
        ASSERT_TRUE(h.runUntil([&] { return !popup.get<MessagePopup>()->isOn; }, 8));
        obj(c.screen).setActive(false);
        h.step(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TableLook,
                         ::testing::Values(std::pair<int, int>{540, 960}, std::pair<int, int>{390, 844}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
