// Resting and drawing only what changed: when the engine may stand still and
// for how long, that a rest keeps every timed call on time, that the
// renderer tells a changed picture from an unchanged one and leaves out only
// what is hidden, and the start-up's sliced art.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "art/Music.h"
#include "art/Sounds.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "app/CommandLine.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"
#include "support/Harness.h"

using namespace platform;

namespace {

// The component the timed calls land on: rang counts the calls, so a double or missing ring shows,
// and at keeps the engine time of the last one, with -1 standing for no ring yet.
struct Alarm {
    GameObject* gameObject = nullptr;
    int rang = 0;
    double at = -1;
    void ring() {
        ++rang;
        at = Engine::get().time();
    }
    // invoke() is given the method by name, so the string here must match the one the tests pass.
    static constexpr auto operations = platform::ops("ring", &Alarm::ring);
};

// A sequence that never ends. The flag is read at the top of each turn, so changing it during a
// wait takes effect only once that wait is over.
struct Waiter {
    GameObject* gameObject = nullptr;
    bool frameByFrame = false;
    int resumed = 0;
    void start() { startSequence(*gameObject, run()); }
    Task run() {
        for (;;) {
            if (frameByFrame)
                co_await nextFrame();
            else
                co_await seconds(3.0f);
            ++resumed;
        }
    }
};

TEST(Rest, OnlyAfterQuietFramesAndUntilTheNextDueCall) {
    support::Harness h;
    auto& o = h.scene().create("alarm");
    auto& a = o.add<Alarm>();
    // The delay counts from here, before the first frame has run, so all three frames below eat
    // into it.
    invoke(a, "ring", 2.0f);
    h.step();
    EXPECT_EQ(h.engine().restFor(), 0) << "a frame with start hooks is not quiet";
    h.step(2);
    double rest = h.engine().restFor();
    // Three frames of 1/60 s have passed since the call was set for 2 s, which leaves 2.0 - 0.05 =
    // 1.95 s.
    EXPECT_NEAR(rest, 2.0 - 3 / 60.0, 1e-4);

    // Resting that long and then one frame rings on time, as 120 frames would.
    double before = h.engine().time();
    h.engine().rest(rest);
    h.step();
    EXPECT_EQ(a.rang, 1);
    // The rest only moves time on to the due moment; the ring happens inside the frame after it,
    // and that frame adds its own 1/60 s.
    EXPECT_NEAR(a.at, before + rest + 1 / 60.0, 1e-4);
    EXPECT_EQ(h.engine().restFor(), 0) << "the call that ran makes its frame busy";
    h.step(2);
    EXPECT_EQ(h.engine().restFor(), std::numeric_limits<double>::infinity()) << "nothing left to wait for";

    // Paused, game time stands: a pending call never comes due by itself.
    invoke(a, "ring", 1.0f);
    h.engine().timeScale = 0;
    h.step(3);
    // With the scale at 0 no amount of real waiting brings the call nearer, so the answer is the
    // same as with no call pending.
    EXPECT_EQ(h.engine().restFor(), std::numeric_limits<double>::infinity());
    h.engine().timeScale = 0.5f;
    h.step(3);
    // Three half-speed frames use 3/60 x 0.5 = 0.025 s of the 1 s delay. The remaining 0.975 s of
    // game time takes 1.95 s of real time at half speed, and that real span is what restFor()
    // gives.
    EXPECT_NEAR(h.engine().restFor(), (1.0 - 3 / 60.0 * 0.5) / 0.5, 1e-4) << "unscaled seconds at half speed";
}

TEST(Rest, NeverWhileSomethingMovesOrWaitsFrameByFrame) {
    struct Case {
        const char* what;
        std::function<void(support::Harness&, GameObject&)> setUp;
    };
    // Each set-up starts one thing that is still going on after the ten frames below (about 0.17
    // s), so a zero rest can only come from that thing.
    const Case cases[] = {
        {"a tween", [](support::Harness&, GameObject& o) { tween::moveX(o, 100, 5.0f, Ease::Linear); }},
        {"a sequence waiting for the next frame", [](support::Harness&, GameObject& o) {
             o.add<Waiter>().frameByFrame = true;
         }},
        {"a rolling body", [](support::Harness&, GameObject& o) {
             auto& b = o.add<Body>();
             b.mass = 1;
             // Without damping the body keeps its speed through all ten frames.
             b.linearDamping = 0;
             o.add<Collider>().radius = 10;
             physicsSync();
             b.setVelocity({50, 0});
         }},
        {"a body that has stopped but not yet fallen asleep", [](support::Harness&, GameObject& o) {
             // A shot is judged when the balls sleep; resting now would hold
             // the physics that puts them to sleep, and the shot stays open.
             auto& b = o.add<Body>();
             b.mass = 1;
             o.add<Collider>().radius = 10;
             physicsSync();
             b.setVelocity({0, 0});
             // Velocity is zero but the body is awake, so this case fails if the engine judges by
             // speed instead of by sleep.
             b.wakeUp();
         }},
        {"a playing animation", [](support::Harness&, GameObject& o) {
             auto& a = o.add<Animator>();
             // The state's moves flag keeps its default here, so playing it counts as movement;
             // the constraint test further down clears the flag to get the opposite answer.
             a.states.push_back({"Pulse", 1.0f, true, [](GameObject& g, float t) { g.setLocalScale(1 + t); }});
             a.play("Pulse");
         }},
        {"a held key", [](support::Harness& h, GameObject&) { h.engine().input.keyEvent(Key::Space, true); }},
        {"outside work", [](support::Harness& h, GameObject&) {
             h.engine().busyChecks.push_back([] { return true; });
         }},
    };
    for (const auto& c : cases) {
        // A new harness for each case keeps one case's tween, key or busy check from holding the
        // next one awake.
        support::Harness h;
        auto& o = h.scene().create("thing");
        c.setUp(h, o);
        h.step(10);
        EXPECT_EQ(h.engine().restFor(), 0) << c.what;
    }
}

TEST(Rest, AStoppedBodyLetsTheGameRestOnceItSleeps) {
    support::Harness h;
    auto& o = h.scene().create("ball");
    auto& b = o.add<Body>();
    b.mass = 1;
    o.add<Collider>().radius = 10;
    physicsSync();
    b.setVelocity({0, 0});
    b.wakeUp();
    h.step(10);
    // Guards the next check: were the body asleep already, a zero rest would have some other
    // cause.
    ASSERT_FALSE(b.isSleeping());
    EXPECT_EQ(h.engine().restFor(), 0);
    ASSERT_TRUE(h.runUntil([&] { return b.isSleeping(); }, 5.0f));
    // Falling asleep is not enough by itself; the engine also wants quiet frames behind it before
    // it offers a rest.
    h.step(3);
    EXPECT_GT(h.engine().restFor(), 0);
}

TEST(Rest, TimedWaitsAndConstraintsLetTheGameRest) {
    support::Harness h;
    auto& o = h.scene().create("waiter");
    auto& w = o.add<Waiter>();
    auto& a = o.add<Animator>();
    a.states.push_back({"Follow", 1.0f, true, [](GameObject& g, float) { g.setLocalScale(2); }});
    // The state sets the same scale whenever it runs, so nothing changes on screen. Clearing moves
    // tells the engine that it may rest although the state is playing.
    a.states.back().moves = false;
    a.play("Follow");
    h.step(3);
    double rest = h.engine().restFor();
    // The wait begins in the first of the three frames, when the sequence starts, so only two
    // frames count against it: 3.0 - 2/60 s. The alarm above lost three because it was set before
    // any frame.
    EXPECT_NEAR(rest, 3.0 - 2 / 60.0, 1e-4) << "the sequence's wait is the next due time";
    h.engine().rest(rest);
    h.step();
    EXPECT_EQ(w.resumed, 1);
}

TEST(Rest, TheLoopSleepsUntilTheEngineScriptOrQuitNeedsAFrame) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // The engine value is a span in seconds, while now, script and quit are points on one
        // clock. Infinity means no script command is due, and -1 means no quit time.
        double engine, now, script, quit;
        bool busy;
        double expect;
    };
    const Case cases[] = {
        {"the engine's next call", 0.4, 10, inf, -1, false, 0.4},
        {"a script command comes first", 0.4, 10, 10.25, -1, false, 0.25},
        {"--quit-after comes first", 0.4, 10, inf, 10.1, false, 0.1},
        {"nothing due: a second at most", inf, 10, inf, -1, false, sdl::FrontEnd::kLongestRest},
        {"the engine is busy", 0, 10, 11, 20, false, 0},
        {"the picture changed", 0.4, 10, inf, -1, true, 0},
        {"a script command already due", 0.4, 10, 9.9, -1, false, 0},
    };
    // The shortest wait wins: a script time of 10.25 at now = 10 gives 0.25, ahead of the engine's
    // 0.4. A time already past, such as 9.9, gives 0 and not -0.1.
    for (const auto& c : cases)
        EXPECT_NEAR(sdl::FrontEnd::restSpan(c.engine, c.now, c.script, c.quit, c.busy), c.expect, 1e-9) << c.what;
}

// A 540 x 960 software target, where the canvas fills the screen.
class DrawOnlyChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before SDL_Init, because SDL picks its video driver during that call.
        sdl::Window::prepareDrivers(true);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // RGBA32 lays the bytes out as r, g, b, a on any machine, which is the order pixel() reads
        // them in.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        sdlRenderer = SDL_CreateSoftwareRenderer(surface);
        h.engine().app.screenWidth = 540;
        h.engine().app.screenHeight = 960;
        renderer = std::make_unique<sdl::Renderer>(sdlRenderer);
        canvas = &h.scene().create("canvas");
        canvas->add<Canvas>();
    }
    void TearDown() override {
        // Order matters: the renderer's textures belong to the SDL renderer, and the SDL renderer
        // draws into the surface, so each goes before what it depends on.
        renderer.reset();
        SDL_DestroyRenderer(sdlRenderer);
        SDL_FreeSurface(surface);
    }
    // Positions are measured from the canvas centre. Boxes made later lie over earlier ones, so
    // the order of the calls in a test is the stacking order.
    GameObject& box(Vec2 at, Vec2 size, Color c, PictureRef pic = nullptr) {
        auto& o = h.scene().create("box", canvas);
        o.setLocalPosition(at);
        o.add<Rect>() = {size.x, size.y};
        auto& img = o.add<Image>();
        img.color = c;
        img.picture = std::move(pic);
        return o;
    }
    static PictureRef solid(int w, int hgt, Color c) {
        auto p = std::make_shared<Picture>();
        p->width = w;
        p->height = hgt;
        for (int i = 0; i < w * hgt; ++i) p->rgba.insert(p->rgba.end(), {c.r, c.g, c.b, c.a});
        return p;
    }
    // Reads straight from the software target, with row 0 at the top. Rows are pitch bytes apart,
    // which need not equal width x 4. There is no range check, so x must stay in 0..539 and y in
    // 0..959.
    Color pixel(int x, int y) const {
        auto p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    support::Harness h;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<sdl::Renderer> renderer;
    GameObject* canvas = nullptr;
};

// After each edit the new picture is prepared and rendered before the next edit, so every check
// answers for one change alone.
TEST_F(DrawOnlyChanges, TheSignatureFollowsWhatTheFrameShows) {
    auto& b = box({0, 0}, {200, 100}, {200, 40, 40, 255});
    EXPECT_TRUE(renderer->prepare(h.scene())) << "nothing drawn yet";
    renderer->render();
    EXPECT_FALSE(renderer->prepare(h.scene())) << "the same scene is the same picture";

    b.get<Image>()->color.g = 41;
    EXPECT_TRUE(renderer->prepare(h.scene())) << "a colour";
    renderer->render();
    b.setLocalPosition(Vec2{0, 1});
    EXPECT_TRUE(renderer->prepare(h.scene())) << "a place";
    renderer->render();
    auto& label = h.scene().create("label", canvas);
    label.add<Rect>() = {300, 60};
    label.add<Text>().text = "one";
    EXPECT_TRUE(renderer->prepare(h.scene())) << "a text";
    renderer->render();
    label.get<Text>()->text = "two";
    EXPECT_TRUE(renderer->prepare(h.scene())) << "another text";
    renderer->render();
    h.engine().app.screenWidth = 600;
    EXPECT_TRUE(renderer->prepare(h.scene())) << "the screen's size";
    renderer->render();
    EXPECT_FALSE(renderer->prepare(h.scene()));
    // Nothing in the scene differs here; only the request itself makes the next prepare() ask for
    // a drawing.
    renderer->invalidate();
    EXPECT_TRUE(renderer->prepare(h.scene())) << "a window uncovered is drawn again";
}

TEST_F(DrawOnlyChanges, HiddenPartsAreLeftOutAndTheRestLooksTheSame) {
    // A full-screen opaque picture hides the background; a frame around an
    // opaque cover is drawn as its four edges; a translucent box on top stays.
    box({0, 0}, {720, 1280}, {255, 255, 255, 255}, solid(8, 8, {10, 90, 10, 255}));
    // The canvas maps to the screen at 540 / 720 = 3/4, so this picture has exactly one pixel for
    // each screen pixel it covers, 300 x 450.
    box({0, 0}, {400, 600}, {255, 255, 255, 255}, solid(400 * 3 / 4, 600 * 3 / 4, {120, 70, 30, 255}));
    // Smaller than the frame by 40 units on every side, (400 - 320) / 2 and (600 - 520) / 2, so
    // what stays visible is a ring that splits into four strips.
    box({0, 0}, {320, 520}, {30, 30, 200, 255});
    box({0, 0}, {100, 100}, {255, 255, 255, 128});
    renderer->draw(h.scene());
    EXPECT_EQ(renderer->stats().hidden, 1) << "the background under the full-screen picture";
    EXPECT_EQ(renderer->stats().strips, 4) << "the frame around the blue cover";

    auto at = [&](Vec2 canvasPoint) {
        Vec2 s = view::canvasToScreen(canvasPoint);
        // Screen y grows upwards and surface rows grow downwards, hence the flip. Canvas point (0,
        // 280) is at screen y 480 + 280 x 0.75 = 690, which is row 269.
        return pixel(static_cast<int>(s.x), 959 - static_cast<int>(s.y));
    };
    EXPECT_EQ(at({0, 500}).g, 90) << "the full-screen picture";
    // 280 lies between the cover's half height of 260 and the frame's 300, so the sample falls on
    // the top strip; 185 does the same between 160 and 200 at the side.
    Color frame = at({0, 280});
    EXPECT_EQ(frame.r, 120) << "the frame's edge";
    EXPECT_EQ(at({185, 0}).r, 120) << "the frame's side";
    EXPECT_EQ(at({0, 200}).b, 200) << "the cover";
    Color mixed = at({0, 0});
    // Alpha 128 is about half, so white over the cover's red of 30 gives roughly 143; the
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR(mixed.r, (255 + 30) / 2, 2) << "the translucent box blends over the cover";
}

TEST_F(DrawOnlyChanges, LostTexturesAreMadeAgainFromPicturesThatLetTheirBytesGo) {
    int redraws = 0;
    Picture p;
    p.width = p.height = 4;
    p.rgba.assign(64, 255);
    p.redraw = [&redraws] {
        ++redraws;
        return std::vector<std::uint8_t>(64, 255);
    };
    box({0, 0}, {200, 200}, {255, 255, 255, 255}, std::make_shared<const Picture>(std::move(p)));
    auto& label = h.scene().create("label", canvas);
    label.add<Rect>() = {300, 60};
    label.add<Text>().text = "kept";
    // The second frame draws the stretched picture from its pre-scaled copy.
    renderer->draw(h.scene());
    renderer->draw(h.scene());
    // Counted after both frames, so the pre-scaled copy is already in the baseline and only work
    // caused by the loss adds to it.
    int uploads = renderer->pictures().uploads(), rasters = renderer->texts().rasterCount();
    EXPECT_FALSE(renderer->prepare(h.scene()));

    renderer->dropTextures(false);  // a device reset
    EXPECT_TRUE(renderer->prepare(h.scene())) << "drawn again after the loss";
    renderer->render();
    EXPECT_EQ(renderer->pictures().uploads(), uploads + 1);
    EXPECT_EQ(renderer->texts().rasterCount(), rasters + 1);
    // The first upload used the bytes the picture came with and then let them go, so only the
    // upload after the loss had to call redraw.
    EXPECT_EQ(redraws, 1) << "the bytes were made again for the new texture";
    EXPECT_EQ(pixel(270, 480).r, 255);
}

TEST(DrawOnlyChangesPictures, BytesAreLetGoOnceUploadedAndDrawnAgainForANewRenderer) {
    support::Harness h;
    sdl::Window::prepareDrivers(true);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    int redraws = 0;
    Picture p;
    p.width = p.height = 2;
    p.rgba.assign(16, 200);
    p.redraw = [&redraws] {
        ++redraws;
        return std::vector<std::uint8_t>(16, 200);
    };
    // The pointer is to a const Picture, yet the cache still empties its bytes; holders of a
    // picture that can be redrawn must not count on rgba after an upload.
    auto pic = std::make_shared<const Picture>(std::move(p));
    auto kept = std::make_shared<Picture>();
    kept->width = kept->height = 1;
    kept->rgba = {1, 2, 3, 4};  // no way to draw it again: kept
    // Round 0 uploads the original bytes and drops them. Round 1 has a new renderer and an empty
    // cache, so it needs the bytes again, and redraws ends at 1.
    for (int round = 0; round < 2; ++round) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        {
            // The inner block ends the cache's life before SDL_DestroyRenderer, since SDL textures
            // must not outlive their renderer.
            sdl::PictureCache cache(r);
            EXPECT_NE(cache.texture(pic), nullptr);
            EXPECT_TRUE(pic->rgba.empty()) << "the texture holds the pixels now";
            EXPECT_NE(cache.texture(kept), nullptr);
            EXPECT_EQ(kept->rgba.size(), 4u);
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(redraws, 1) << "the second renderer had the bytes made again";
}

TEST(RendererChoice, SoftwareRasterisersAndTheCommandLine) {
    for (auto name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer"})
        EXPECT_TRUE(sdl::Window::softwareRasteriser(name)) << name;
    for (auto name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600", ""})
        EXPECT_FALSE(sdl::Window::softwareRasteriser(name)) << name;

    app::CommandLine c;
    std::string err;
    ASSERT_TRUE(app::CommandLine::parse({"--renderer", "software"}, c, err)) << err;
    EXPECT_EQ(c.renderer, "software");
    ASSERT_TRUE(app::CommandLine::parse({"--renderer", "accelerated"}, c, err)) << err;
    EXPECT_EQ(c.renderer, "accelerated");
    EXPECT_FALSE(app::CommandLine::parse({"--renderer", "vulkan"}, c, err));
    // The message has to name both accepted values, so the user can correct the command line from
    // it.
    EXPECT_NE(err.find("software or accelerated"), std::string::npos) << err;
    EXPECT_FALSE(app::CommandLine::parse({"--renderer"}, c, err));
}

TEST(StartupArt, SlicedMusicIsTheWholeLoopAndSoundsComeOneAtATime) {
    art::MusicBuilder slices;
    int steps = 0;
    while (!slices.done()) {
        slices.step();
        ++steps;
    }
    EXPECT_GT(steps, 8) << "several frames' worth of slices";
    // Compared sample for sample: whatever the builder carries from one slice to the next must
    // leave no trace at the joins.
    EXPECT_EQ(slices.clip().samples, art::makeMusic().samples);

    // Starts at 1 because the call that returns true ends the loop without being counted in its
    // body.
    int calls = 1;
    while (!art::warmSounds()) ++calls;
    // An upper bound of one call for each sound and loop; needing more would mean a call that made
    // nothing.
    EXPECT_LE(calls, art::kSoundCount + art::kLoopCount);
    EXPECT_TRUE(art::warmSounds()) << "all made";
    EXPECT_GT(art::sound(art::SoundId::Win).seconds(), 1.0);
}

}  // namespace
