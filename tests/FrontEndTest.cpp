// The SDL front end, headless: the renderer drawing a small scene into a
// software surface, its picture and text caches, SDL events turned into
// input, sound handles, the command line and a PNG screenshot.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/SoftLimiter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "art/Sounds.h"
#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "platform/sdl/AudioOut.h"
#include "app/CommandLine.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Screenshots.h"
#include "platform/sdl/Window.h"
#include "support/GameProcess.h"
#include "support/Harness.h"
#include "game/Version.h"

using namespace platform;
using app::CommandLine;

namespace {

// Each renderer test builds a scene, draws it with a software renderer into a surface in memory,
// and reads the result back as pixels or as the caches' own counters. The scene belongs to the
// harness, whose engine also holds the screen size that the position helpers use, so a test can
// ask where an object landed and look exactly there. The later tests feed hand-made SDL events to
// the input, play clips through the mixer and read its channels and output back, parse command
// lines, save a picture, and run the game as a separate process. State kept between frames is the
// main subject: many tests draw several times, change one thing, and check what was redone and
// what was kept.
struct Rgba {
    int r, g, b, a;
};

// A 600 x 960 target: the canvas (scale 0.75) leaves 30-pixel bars left and right.
class RendererTest : public ::testing::Test {
protected:
    static constexpr int kW = 600, kH = 960;

    void SetUp() override {
        // Comes before SDL_Init, because SDL settles on its drivers while it initialises;
        // afterwards the choice would come too late.
        sdl::Window::prepareDrivers(true);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        sdlRenderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdlRenderer, nullptr);
        // The engine's screen size must equal the surface's, or the screen positions the tests ask
        // for would point at the wrong pixels.
        h.engine().app.screenWidth = kW;
        h.engine().app.screenHeight = kH;
        renderer = std::make_unique<sdl::Renderer>(sdlRenderer);
        canvas = &h.scene().create("canvas");
        canvas->add<Canvas>();
    }
    // Runs even when an assertion in SetUp stopped it half way, hence the null checks. The order
    // matters: the renderer's caches hold textures that belong to the SDL renderer, and the SDL
    // renderer draws into the surface, so each goes before what it rests on.
    void TearDown() override {
        renderer.reset();
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (surface) SDL_FreeSurface(surface);
    }

    void draw() { renderer->draw(h.scene()); }

    // Reads the four bytes in the order red, green, blue, alpha, which RGBA32 guarantees on either
    // byte order. Rows are found by the pitch, not by the width. There is no range check, so x
    // must stay below 600 and y below 960.
    Rgba pixel(int x, int y) const {
        auto p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Screen positions count y up from the bottom while surface rows count down from the top, so y
    // is turned over: screen y 0 is row 959, and 705 is row 254.
    Rgba pixelAt(Vec2 screen) const {
        return pixel(static_cast<int>(screen.x), kH - 1 - static_cast<int>(screen.y));
    }
    // Pixels in a box around a screen point that differ from the background.
    int changedPixels(Vec2 screen, int halfW, int halfH) const {
        int n = 0;
        auto bg = sdl::Renderer::kBackground;
        int cx = static_cast<int>(screen.x), cy = kH - 1 - static_cast<int>(screen.y);
        for (int y = cy - halfH; y <= cy + halfH; ++y)
            for (int x = cx - halfW; x <= cx + halfW; ++x) {
                auto p = pixel(x, y);
                if (std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 60) ++n;
            }
        return n;
    }

    // The 400 by 80 unit Rect is 300 by 60 pixels at this window's scale of 0.75; tests that look
    // beside or above a text rely on those numbers. The scene owns the object and the caller only
    // borrows it.
    GameObject& uiText(const std::string& text, Vec2 at, Color color = {255, 255, 255, 255}) {
        auto& o = h.scene().create("label", canvas);
        o.setLocalPosition(at);
        o.add<Rect>() = {400, 80};
        auto& t = o.add<Text>();
        t.text = text;
        t.size = 40;
        t.color = color;
        return o;
    }
    // An Image with no picture is drawn as a plain rectangle of its colour, here 150 by 75 pixels.
    // Without a parent the box goes under the fixture's canvas.
    GameObject& uiBox(Vec2 at, Color color, GameObject* parent = nullptr) {
        auto& o = h.scene().create("box", parent ? parent : canvas);
        o.setLocalPosition(at);
        o.add<Rect>() = {200, 100};
        o.add<Image>().color = color;
        return o;
    }
    // Makes w times hgt pixels of four bytes each, row after row with no padding. The caller gets
    // the only reference, so once an Image is given it and then cleared, the picture dies; the
    // cache tests depend on that.
    static PictureRef solidPicture(int w, int hgt, Color c) {
        auto p = std::make_shared<Picture>();
        p->width = w;
        p->height = hgt;
        for (int i = 0; i < w * hgt; ++i) p->rgba.insert(p->rgba.end(), {c.r, c.g, c.b, c.a});
        return p;
    }

    // Declared first and so destroyed last: the scene and every object the tests hold by reference
    // live until the other members are gone.
    support::Harness h;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<sdl::Renderer> renderer;
    GameObject* canvas = nullptr;
};

TEST_F(RendererTest, DrawsTextAndImageOverTheWholeUprightWindow) {
    // Canvas y 300 is 225 pixels above the middle, so the text sits around screen y 705. The empty
    // box checked 120 pixels higher spans 100 to 140 pixels above the text's centre, well past the
    // 30 pixels its Rect reaches.
    auto& label = uiText(game::kVersionText, {0, 300});
    auto& box = uiBox({0, -300}, {220, 30, 30, 255});
    draw();

    Vec2 textAt = view::screenPositionOf(label);
    EXPECT_GT(changedPixels(textAt, 60, 20), 40) << "the text left no mark";
    EXPECT_EQ(changedPixels(textAt + Vec2{0, 120}, 60, 20), 0) << "nothing should be drawn above the text";

    auto c = pixelAt(view::screenPositionOf(box));
    EXPECT_EQ(c.r, 220);
    EXPECT_EQ(c.g, 30);

    // 600 x 960 is squarer than the canvas: it shows more canvas at the sides, not black bars.
    auto side = pixel(5, kH / 2), inside = pixel(kW / 2, 10);
    EXPECT_EQ(side.r, sdl::Renderer::kBackground.r) << "an upright window has no bars";
    EXPECT_EQ(side.b, sdl::Renderer::kBackground.b);
    EXPECT_EQ(inside.r, sdl::Renderer::kBackground.r);
    EXPECT_EQ(inside.b, sdl::Renderer::kBackground.b);
}

// Four draws and two rasters: the first draw makes the text, the second finds it in the cache, the
// third changes only colour and alpha, and the fourth has new words. Colour must therefore stay
// out of what identifies a cached text, or each step of a fade would rasterise again.
TEST_F(RendererTest, TextIsRasterisedOnceAndRecolouredWithoutRasterising) {
    auto& label = uiText(game::kVersionText, {0, 300});
    draw();
    int first = renderer->texts().rasterCount();
    EXPECT_EQ(first, 1);
    draw();
    EXPECT_EQ(renderer->texts().rasterCount(), first);

    label.get<Text>()->color = {255, 0, 0, 128};
    draw();
    EXPECT_EQ(renderer->texts().rasterCount(), first) << "a colour or alpha change must not rasterise";

    label.get<Text>()->text = "v 3.13";
    draw();
    EXPECT_EQ(renderer->texts().rasterCount(), first + 1);
}

TEST_F(RendererTest, UnusedTextIsEvictedAfterAboutTwoSeconds) {
    auto& label = uiText("gone soon", {0, 0});
    draw();
    EXPECT_EQ(renderer->texts().size(), 1u);
    // An inactive object is not drawn, so its text is no longer asked for and starts to age. The
    // loop runs 40 frames past the limit, so the test does not pin the exact frame on which the
    // entry goes.
    label.setActive(false);
    for (int i = 0; i < sdl::TextCache::kUnusedFrames + 40; ++i) draw();
    EXPECT_EQ(renderer->texts().size(), 0u);
}

// The process id in the folder's name keeps test processes that run at the same time from removing
// each other's copy.
TEST_F(RendererTest, FontFileIsReadOnceAndItsSizesKept) {
    // A copy of the font that vanishes after the first size was opened: every
    // later size, bold, and a second cache still come from the bytes read then.
    auto dir = std::filesystem::temp_directory_path() / ("sixpockets-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto copy = dir / "Face.ttf";
    std::filesystem::copy_file(SIXPOCKETS_FONT, copy, std::filesystem::copy_options::overwrite_existing);
    {
        // The inner scope ends this cache before the second one is made, so the font's bytes have
        // to outlive the cache that read them.
        sdl::TextCache texts(sdlRenderer, copy.string());
        ASSERT_NE(texts.get("one", 20, false, sdl::TextCache::kNoWrap, Align::Left), nullptr);
        // On Linux a file already open stays readable after it is deleted, so the sizes asked for
        // next do not prove much alone. The cache made after this block has to open the path
        // afresh, and would fail if the bytes had not been kept.
        std::filesystem::remove_all(dir);
        EXPECT_NE(texts.get("two", 31, false, sdl::TextCache::kNoWrap, Align::Left), nullptr);
        EXPECT_NE(texts.get("bold", 31, true, sdl::TextCache::kNoWrap, Align::Left), nullptr);
        // The three are 20 plain, 31 plain and 31 bold: bold counts as a font of its own even at a
        // size already open.
        EXPECT_EQ(texts.fontSizes(), 3u);
        // Unused sizes stay open: a scene coming back opens nothing again.
        for (int i = 0; i < sdl::TextCache::kUnusedFrames + 40; ++i) texts.endFrame();
        EXPECT_EQ(texts.fontSizes(), 3u);
    }
    // Given the same path string as before, which is all that ties it to the bytes read earlier;
    // the file itself is gone by now.
    sdl::TextCache again(sdlRenderer, copy.string());
    EXPECT_NE(again.get("three", 18, false, sdl::TextCache::kNoWrap, Align::Left), nullptr);

    // A font that was never there fails once, with no crash.
    sdl::TextCache missing(sdlRenderer, (dir / "none.ttf").string());
    EXPECT_EQ(missing.get("x", 20, false, sdl::TextCache::kNoWrap, Align::Left), nullptr);
    EXPECT_FALSE(missing.fontAvailable());
}

TEST_F(RendererTest, APartlyChangedFrameHasTheWholeRedrawsPixels) {
    // A stretched picture (sampled differently when clipped), a rotated one,
    // texts, boxes; each step changes a little and must draw only a part,
    // yet end with exactly the pixels a whole redraw gives.
    auto checker = std::make_shared<Picture>();
    checker->width = checker->height = 8;
    // Neighbouring squares differ strongly in red and in alpha (255 against 140), and green climbs
    // with each pixel to 63 * 4 = 252, still within a byte. A picture shifted by a pixel, or
    // blended twice over its own last frame, would show in the comparison.
    for (int i = 0; i < 64; ++i) {
        bool on = ((i % 8) + (i / 8)) % 2 == 0;
        checker->rgba.insert(checker->rgba.end(),
                             {static_cast<std::uint8_t>(on ? 230 : 20), static_cast<std::uint8_t>(i * 4), 90,
                              static_cast<std::uint8_t>(on ? 255 : 140)});
    }
    auto& stretched = h.scene().create("stretched", canvas);
    stretched.setLocalPosition(Vec2{-100, 100});
    // At scale 0.75 this is 249.75 by 387.75 pixels, so the picture's edges and its sampling fall
    // between whole pixels, the hard case for a clipped redraw.
    stretched.add<Rect>() = {333, 517};
    stretched.add<Image>().picture = checker;
    auto& turned = h.scene().create("turned", canvas);
    turned.setLocalPosition(Vec2{150, -250});
    turned.add<Rect>() = {120, 60};
    turned.add<Image>().picture = checker;
    // Turned about its end, as the cue stick is: its box is its corners turned.
    auto& stick = h.scene().create("stick", canvas);
    stick.setLocalPosition(Vec2{-150, -250});
    // The last two numbers put the turning point at the middle of the left end, so a turn sweeps
    // the far end through a wide arc instead of spinning the stick in place.
    stick.add<Rect>() = {300, 14, 0.0f, 0.5f};
    stick.add<Image>().picture = checker;
    auto& label = uiText("score 10", {0, 450});
    auto& box = uiBox({-200, -400}, {220, 30, 30, 255});
    auto& glass = uiBox({200, 300}, {30, 30, 220, 128});
    renderer->setPartialRedraw(true);
    for (int i = 0; i < 5; ++i) draw();  // the stretched picture's copy settles

    // Takes a copy of every byte of the surface, since the next draw writes over the same memory.
    auto frame = [&] {
        auto p = static_cast<const Uint8*>(surface->pixels);
        return std::vector<Uint8>(p, p + surface->pitch * surface->h);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other: every change starts from the scene the one before left, so
    // the box that comes back is the one that has just gone. Moving or dropping a step changes
    // what the later ones test.
    const std::vector<Step> steps = {
        {"a box moves across the stretched picture's edge", [&] { box.setLocalPosition(Vec2{-160, -120}); }},
        {"a text changes", [&] { label.get<Text>()->text = "score 120"; }},
        {"a picture turns", [&] { turned.setLocalAngle(33); }},
        {"a stick turns about its end", [&] { stick.setLocalAngle(28); }},
        {"a stick stands upright", [&] { stick.setLocalAngle(90); }},
        {"a stick turns the other way", [&] { stick.setLocalAngle(-125); }},
        {"a half-clear box fades", [&] { glass.get<Image>()->color.a = 60; }},
        {"a box goes", [&] { box.setActive(false); }},
        {"a box comes back", [&] { box.setActive(true); }},
        {"a new box lies over the stretched picture and the text", [&] {
             // A new object rather than a changed one, so the list of things drawn grows and the
             // partial redraw has to cope with an entry that had no place in the last frame.
             auto& top = uiBox({-20, 400}, {20, 200, 20, 255});
             top.get<Rect>()->width = 90;
         }},
        {"nothing changes", [] {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        draw();
        auto partly = frame();
        // Copied before the second draw, which replaces the renderer's figures with its own.
        const auto stats = renderer->stats();
        // With no earlier list to compare against, the next draw has to paint everything; that
        // gives the reference picture from the very same scene.
        renderer->forgetLastList();
        draw();
        EXPECT_TRUE(frame() == partly) << "a part drawn differs from the whole frame";
        EXPECT_FALSE(stats.whole) << "a small change should not draw the whole frame";
        // Half the window is 288000 pixels. The bound catches a redraw that calls itself partial
        // but covers nearly everything.
        EXPECT_LT(stats.changedPixels, kW * kH / 2);
        // Back to partial frames from the whole one just drawn.
        draw();
    }

    // Most of the canvas changing draws the whole frame.
    stretched.get<Rect>()->width = 700;
    // The picture is now 525 by 900 pixels and runs off the left and top edges; what remains
    // visible is about 487 by 855, nearly three quarters of the window. Past that share, separate
    // rectangles would save little.
    stretched.get<Rect>()->height = 1200;
    draw();
    EXPECT_TRUE(renderer->stats().whole);
    EXPECT_TRUE(renderer->changedRects().empty());
}

TEST_F(RendererTest, ANewSceneDropsTheLastScenesCopiesAndTextsAtOnce) {
    auto& big = h.scene().create("big", canvas);
    // 300 by 400 units are 225 by 300 pixels, drawn from a picture of 4 by 4, so it is stretched
    // enough to get a pre-scaled copy once its size has held for some frames.
    big.add<Rect>() = {300, 400};
    big.add<Image>().picture = solidPicture(4, 4, {0, 200, 0, 255});
    uiText("menu only", {0, 300});
    for (int i = 0; i < 5; ++i) draw();
    ASSERT_EQ(renderer->scaled().size(), 1u) << "the stretched picture has its copy";
    ASSERT_EQ(renderer->texts().size(), 1u);

    Scene next(7);
    auto& c = next.create("canvas");
    c.add<Canvas>();
    auto& label = next.create("label", &c);
    label.add<Rect>() = {400, 80};
    label.add<Text>().text = "table";
    // Draws a scene the engine never loaded, so the renderer has to notice the change by itself.
    // The counts are checked after this single draw: waiting for unused entries to age out would
    // be too slow, as both scenes' textures would be held together meanwhile.
    renderer->draw(next);
    EXPECT_EQ(renderer->scaled().size(), 0u) << "the last scene's copy outlived it";
    EXPECT_EQ(renderer->texts().size(), 1u) << "only the new scene's text is kept";
    // A second draw of the same scene must not be taken for another change, nor add a second entry
    // for the same text.
    renderer->draw(next);
    EXPECT_EQ(renderer->texts().size(), 1u);
}

// A picture drawn only through its pre-scaled copy lets its own texture go;
// wanted again (another size), it comes back the same, drawn from its bytes
// again. Copies are named by contents: another picture dying keeps them.
TEST_F(RendererTest, APictureShownThroughItsCopyLetsItsTextureGoAndGetsItBack) {
    // Big enough to be worth letting go (small textures are kept).
    auto checker = std::make_shared<Picture>();
    checker->width = checker->height = 160;
    for (int i = 0; i < 160 * 160; ++i) {
        bool on = ((i % 160) / 20 + (i / 160) / 20) % 2 == 0;
        checker->rgba.insert(checker->rgba.end(), {static_cast<std::uint8_t>(on ? 230 : 20), 90, 40, 255});
    }
    int redraws = 0;
    // The redraw function keeps its own copy of the pixels, because the picture's own bytes are
    // emptied when its texture is let go. The counter is shared by reference so the test can see
    // when the function runs.
    auto bytes = checker->rgba;
    checker->redraw = [bytes, &redraws] {
        ++redraws;
        return bytes;
    };
    auto& felt = h.scene().create("felt", canvas);
    felt.add<Rect>() = {400, 600};
    felt.add<Image>().picture = checker;
    auto& other = uiBox({0, -500}, {0, 0, 0, 255});
    // A 2 by 2 picture stretched over 150 by 75 pixels gets a copy too, which makes two in all,
    // while its own texture is far too small to be let go.
    other.get<Image>()->picture = solidPicture(2, 2, {0, 0, 200, 255});
    auto frame = [&] {
        auto p = static_cast<const Uint8*>(surface->pixels);
        return std::vector<Uint8>(p, p + surface->pitch * surface->h);
    };
    for (int i = 0; i < 5; ++i) draw();
    const auto shown = frame();
    ASSERT_EQ(renderer->scaled().made(), 2u);  // the felt's and the box's

    for (int i = 0; i < 300; ++i) draw();
    EXPECT_EQ(renderer->pictures().letGo(), 1) << "the felt's texture goes; the box's small one stays";
    // The bytes go together with the texture, so from here the redraw function is the only way to
    // get the picture back.
    EXPECT_TRUE(checker->rgba.empty());
    // Without this the unchanged frame would need no drawing and the old pixels would pass the
    // comparison; a whole redraw makes the copy do the work.
    renderer->forgetLastList();
    draw();
    EXPECT_TRUE(frame() == shown) << "the copy alone shows the same picture";
    EXPECT_EQ(redraws, 0);

    // The Image held the last reference, so the small picture dies here and the box becomes plain
    // black.
    other.get<Image>()->picture = nullptr;  // a picture dies
    for (int i = 0; i < 61; ++i) draw();
    // The counter counts copies made, not copies held. Had the felt's copy been dropped with the
    // other picture, making it again would have raised this to 3.
    EXPECT_EQ(renderer->scaled().made(), 2u) << "a picture's death does not drop the others' copies";

    int uploads = renderer->pictures().uploads();
    // 420 units are 315 pixels where the copy was made for 300, so the copy no longer fits and the
    // source is needed: one redraw of the bytes and one upload.
    felt.get<Rect>()->width = 420;
    draw();
    EXPECT_EQ(renderer->pictures().uploads(), uploads + 1) << "a new size wants the texture itself";
    EXPECT_EQ(redraws, 1);
    // Green is 90 in both kinds of square, so the check holds wherever the squares' edges fall and
    // however they are smoothed.
    EXPECT_EQ(pixelAt(view::screenPositionOf(felt)).g, 90);
}

TEST_F(RendererTest, PictureIsUploadedOnceAndDroppedWhenItDies) {
    auto& o = h.scene().create("pic", canvas);
    o.add<Rect>() = {100, 100};
    o.add<Image>().picture = solidPicture(4, 4, {0, 200, 0, 255});
    draw();
    draw();
    EXPECT_EQ(renderer->pictures().uploads(), 1);
    EXPECT_EQ(pixelAt(view::screenPositionOf(o)).g, 200);

    // Clears the last reference outside the renderer. The 60 draws that follow give the cache time
    // to notice, since it need not look for dead pictures on every frame.
    o.get<Image>()->picture = nullptr;
    for (int i = 0; i < 60; ++i) draw();
    EXPECT_EQ(renderer->pictures().size(), 0u);
}

// Two ways of being hidden are checked: an object switched off itself, and an active one whose
// canvas is disabled.
TEST_F(RendererTest, SkipsInactiveObjectsAndDisabledCanvases) {
    auto& hidden = uiBox({0, 200}, {250, 250, 0, 255});
    hidden.setActive(false);
    auto& other = h.scene().create("other canvas");
    other.add<Canvas>().enabled = false;
    auto& off = uiBox({0, -200}, {250, 250, 0, 255}, &other);
    draw();
    EXPECT_EQ(changedPixels(view::screenPositionOf(hidden), 20, 20), 0);
    EXPECT_EQ(changedPixels(view::screenPositionOf(off), 20, 20), 0);
}

// The renderer keeps its lists of what may draw between frames: each change
// of the scene's make-up after a frame drawn must still show in the next.
TEST_F(RendererTest, WhatChangesInTheScenesMakeUpShowsInTheNextFrame) {
    auto& box = uiBox({0, 200}, {250, 0, 0, 255});
    draw();
    ASSERT_EQ(pixelAt(view::screenPositionOf(box)).r, 250);

    // A new object, a component added later, a new parent, an Opacity on a parent.
    auto& later = uiBox({0, -200}, {0, 250, 0, 255});
    // Starts with nothing to show and is drawn once like that, so the renderer has already passed
    // it over when its Rect and Image arrive. Adding a component has to refresh the kept lists
    // just as a new object does.
    auto& bare = h.scene().create("bare", canvas);
    bare.setLocalPosition(Vec2{0, 0});
    draw();
    EXPECT_EQ(pixelAt(view::screenPositionOf(later)).g, 250);
    bare.add<Rect>() = {200, 100};
    bare.add<Image>().color = {0, 0, 250, 255};
    draw();
    EXPECT_EQ(pixelAt(view::screenPositionOf(bare)).b, 250);

    auto& other = h.scene().create("other canvas");
    other.add<Canvas>().enabled = false;
    // The box was visible in the frames before, and nothing about the box itself is switched off:
    // only its new ancestor hides it.
    later.setParent(&other, true);
    draw();
    EXPECT_EQ(changedPixels(view::screenPositionOf(later), 20, 20), 0) << "moved under a disabled canvas";

    // Set on the canvas, not on the box, so the value has to reach the descendants. At one half,
    // red comes out midway between 250 and the background; the margin of 2 is for rounding in the
    // blend.
    canvas->add<Opacity>().value = 0.5f;
    draw();
    EXPECT_NEAR(pixelAt(view::screenPositionOf(box)).r, (250 + sdl::Renderer::kBackground.r) / 2, 2) << "faded with its new parent's Opacity";

    // A destroyed object is gone once the frame that destroyed it ends.
    h.scene().destroy(&box);
    // Destruction takes effect at the end of a frame, so the engine has to run one before the
    // draw.
    h.step(1);
    draw();
    // The destroyed box can no longer be asked where it was. It stood 200 units above the bare
    // object, which is 150 pixels at scale 0.75.
    EXPECT_EQ(changedPixels(view::screenPositionOf(bare) + Vec2{0, 150}, 20, 20), 0);
}

TEST_F(RendererTest, CanvasOrderAndDisabledButtonTint) {
    // The later-sorted canvas lies on top, whatever the scene order.
    auto& top = h.scene().create("top");
    top.add<Canvas>().sortOrder = 5;
    uiBox({0, 0}, {0, 0, 250, 255}, &top);
    canvas->get<Canvas>()->sortOrder = 1;
    auto& under = uiBox({0, 0}, {250, 0, 0, 255});
    auto& button = uiBox({0, -400}, {200, 200, 200, 255});
    // Half brightness turns the box's 200 into the 100 expected below; the Image's own colour is
    // not touched by the test.
    button.add<Button>().interactable = false;
    draw();
    EXPECT_EQ(pixelAt(view::screenPositionOf(under)).b, 250);
    auto dim = pixelAt(view::screenPositionOf(button));
    EXPECT_EQ(dim.r, 100) << "a disabled button is drawn at half brightness";
}

TEST_F(RendererTest, WorldSpritesGoThroughTheCameraInOrder) {
    auto& cam = h.scene().create("Main Camera");
    cam.setPosition(Vec2{100, 0});
    cam.add<Camera>().zoom = 2;
    // World sprites are placed by the engine's main camera, and adding a Camera component does not
    // by itself make it that one here. Centred on x 100, it puts that world point in the middle of
    // the window, at pixel 300.
    h.engine().mainCamera = &cam;

    // Scene order says red on top; the sprite order puts green there.
    auto& green = h.scene().create("green");
    green.setPosition(Vec2{100, 0});
    auto& g = green.add<Sprite>();
    g.picture = solidPicture(20, 20, {0, 255, 0, 255});
    g.order = 2;
    auto& red = h.scene().create("red");
    red.setPosition(Vec2{100, 0});
    // Leaves its order at the default and is created after the green one, so by scene order alone
    // it would cover it.
    red.add<Sprite>().picture = solidPicture(20, 20, {255, 0, 0, 255});

    draw();
    Vec2 centre = view::worldToScreen({100, 0});
    EXPECT_NEAR(centre.x, kW / 2.0f, 0.5f);
    EXPECT_EQ(pixelAt(centre).g, 255);
    // 20 units at zoom 2 and canvas scale 0.75 are 30 pixels: 12 pixels out is
    // still the sprite, 18 is not.
    EXPECT_EQ(pixelAt(centre + Vec2{12, 0}).g, 255);
    EXPECT_EQ(pixelAt(centre + Vec2{18, 0}).g, sdl::Renderer::kBackground.g);
}

TEST_F(RendererTest, AlignsTextWithinItsRect) {
    auto& left = uiText("Left", {0, 300});
    left.get<Text>()->align = Align::Left;
    auto& right = uiText("Right", {0, -300});
    right.get<Text>()->align = Align::Right;
    draw();
    // The Rect is 400 units (300 pixels) wide: left text hugs its left edge.
    Vec2 l = view::screenPositionOf(left), r = view::screenPositionOf(right);
    // The edges lie 150 pixels from the centre. This box covers 145 to 95 pixels left of it, where
    // a left-aligned word begins; the mirrored box must stay empty, which a centred or stretched
    // text would not explain.
    EXPECT_GT(changedPixels(l + Vec2{-120, 0}, 25, 15), 10);
    EXPECT_EQ(changedPixels(l + Vec2{120, 0}, 25, 15), 0);
    EXPECT_GT(changedPixels(r + Vec2{120, 0}, 25, 15), 10);
    EXPECT_EQ(changedPixels(r + Vec2{-120, 0}, 25, 15), 0);
}

TEST_F(RendererTest, AFittedLineTooWideForItsRectIsDrawnSmallerInsideIt) {
    // 400 units (300 pixels) wide at size 40: sixteen wide letters are about 800.
    struct Case {
        const char* text;
        bool fit;
        bool outside;  // ink beyond the Rect's edges
    };
    const Case cases[] = {
        {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", false, true},
        {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", true, false},
        {"WWWWWWWWWWWWWWWW", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.fit ? " fitted" : " as it is"));
        auto& label = uiText(c.text, {0, 0});
        label.get<Text>()->fit = c.fit;
        draw();
        Vec2 at = view::screenPositionOf(label);
        EXPECT_GT(changedPixels(at, 140, 12), 200) << "the line is drawn";
        // Each box runs from 155 to 245 pixels from the centre, so it starts 5 pixels beyond the
        // Rect's edge and still ends inside the 600-pixel window.
        int beyond = changedPixels(at + Vec2{-200, 0}, 45, 12) + changedPixels(at + Vec2{200, 0}, 45, 12);
        EXPECT_EQ(beyond > 0, c.outside);
        // The next case puts its label in the same place, so this one must be gone or its ink
        // would be counted again.
        label.setActive(false);
    }
    // A line that fits keeps its size.
    auto& shortOne = uiText("Player", {0, 0});
    shortOne.get<Text>()->fit = true;
    draw();
    int fitted = changedPixels(view::screenPositionOf(shortOne), 150, 30);
    shortOne.get<Text>()->fit = false;
    draw();
    // Equal ink with and without fitting shows that fitting only ever came into play for the lines
    // that were too wide.
    EXPECT_EQ(changedPixels(view::screenPositionOf(shortOne), 150, 30), fitted);
}

TEST(EventPumpTest, MouseFingersAndKeysBecomeInput) {
    support::Harness h;
    h.engine().app.screenWidth = 540;
    h.engine().app.screenHeight = 960;
    sdl::Window window;  // no SDL window: one point is one pixel
    sdl::EventPump pump(window);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    pump.handle(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    // SDL's finger ids can be any number; the input hands out small ones instead, with 0 for the
    // mouse and 1 for this finger, as checked below.
    e.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window, counted from the top: 0.5 * 540 is
    // 270, and 0.25 * 960 is 240 down, which becomes 960 - 240 = 720 from the bottom.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    pump.handle(e);
    // The back key stands in for Escape, and a digit from the top row arrives as the same key as
    // its keypad twin. The letter has no check of its own; it only has to pass through without
    // harm.
    for (auto [sym, down] : {std::pair{SDLK_AC_BACK, true}, {SDLK_5, true}, {SDLK_KP_3, true}, {SDLK_a, true}}) {
        e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        pump.handle(e);
    }
    // Events handled so far are only queued; they become visible as touches and keys when a frame
    // begins.
    h.engine().input.beginFrame();

    auto& in = h.engine().input;
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).fingerId, 0);
    EXPECT_EQ(in.touch(0).position, (Vec2{100, 760})) << "y counts up from the bottom";
    EXPECT_EQ(in.touch(1).fingerId, 1);
    EXPECT_EQ(in.touch(1).position, (Vec2{270, 720}));
    EXPECT_TRUE(in.keyDown(Key::Escape));
    EXPECT_TRUE(in.keyDown(Key::Keypad5));
    EXPECT_TRUE(in.keyDown(Key::Keypad3));

    // A motion without a held button is no drag; SDL's mouse copy of a touch is ignored.
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    pump.handle(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL also reports a finger as a mouse press under this special id. Taking it would count one
    // finger twice and leave a mouse touch that the finger's own release does not end.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    pump.handle(e);
    e = {};
    e.type = SDL_QUIT;
    pump.handle(e);
    // Two frames pass after the mouse button is released, and then only the finger, which was
    // never lifted, still counts as a touch.
    in.beginFrame();
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, 1);
    // The quit event only sets a flag; ending the run is left to whoever reads it.
    EXPECT_TRUE(h.engine().app.quitRequested);
}

TEST(AudioOutTest, StaleHandlesLeaveTheNextSoundOnTheirChannelAlone) {
    support::Harness h;
    sdl::Window::prepareDrivers(true);
    sdl::AudioOut audio;
    ASSERT_TRUE(audio.open());
    art::Clip clip;
    clip.sampleRate = 22050;  // not the device rate: converted once
    // Two seconds of samples at the clip's rate, so the sound does not run out while the handles
    // are being tested.
    clip.samples.assign(22050 * 2, 1000);

    int first = h.engine().audio.playClip(clip, 0.5f, false);
    ASSERT_GE(first, 0);
    h.engine().audio.stop(first);
    int second = h.engine().audio.playClip(clip, 1.0f, true);
    ASSERT_GE(second, 0);
    ASSERT_NE(first, second);
    // A handle carries its channel as the remainder, so two sounds on one channel have different
    // handles: with n channels, 3 and 3 + n both mean channel 3. That difference is how an old
    // handle is told from the current one.
    int channel = second % sdl::AudioOut::kChannels;
    // Every voice plays with the mix's headroom; the limiter makes it up.
    const int full = static_cast<int>(std::lround(MIX_MAX_VOLUME * platform::SoftLimiter::kHeadroom));
    EXPECT_EQ(Mix_Volume(channel, -1), full);

    // The first handle is stale by now. Neither call may reach the mixer, or game code that still
    // holds an old handle would silence a sound it knows nothing about.
    h.engine().audio.stop(first);
    h.engine().audio.setVolume(first, 0.0f);
    EXPECT_EQ(Mix_Playing(channel), 1);
    EXPECT_EQ(Mix_Volume(channel, -1), full);
    h.engine().audio.setVolume(second, 0.25f);
    EXPECT_EQ(Mix_Volume(channel, -1), static_cast<int>(std::lround(0.25f * full)));
    // The clip was played twice and converted once, so the converted samples are kept for the next
    // play.
    EXPECT_EQ(audio.conversions(), 1);
}

// What the mixer hands the device, summed a side (the post-mix effect runs
// on the device's thread, under SDL's audio lock).
struct SideEnergy {
    double left = 0, right = 0;
    long frames = 0;
    // A plain static function because SDL_mixer takes a C callback; the object comes back through
    // the last argument. It takes the stream as 16-bit stereo: len is in bytes, so len / 2 is
    // samples, taken in left and right pairs, and len / 4 is frames. The sums are doubles because
    // a few loud samples squared would already overflow an int.
    static void collect(int, void* stream, int len, void* self) {
        auto* e = static_cast<SideEnergy*>(self);
        auto* s = static_cast<const std::int16_t*>(stream);
        for (int i = 0; i + 1 < len / 2; i += 2) {
            e->left += static_cast<double>(s[i]) * s[i];
            e->right += static_cast<double>(s[i + 1]) * s[i + 1];
        }
        e->frames += len / 4;
    }
};

TEST(AudioOutTest, APannedSoundIsLouderOnItsSideAndTheNextSoundOnTheChannelIsCentred) {
    support::Harness h;
    sdl::Window::prepareDrivers(true);
    sdl::AudioOut audio;
    ASSERT_TRUE(audio.open());
    int channels = 0;
    Mix_QuerySpec(nullptr, nullptr, &channels);
    // The collector reads samples in pairs, so on one channel it would split neighbouring moments
    // instead of sides.
    if (channels != 2) GTEST_SKIP() << "a mono device has no sides";
    art::Clip tone;
    tone.sampleRate = 44100;
    // One second of a sine; 0.0627 radians a sample at 44100 samples a second is about 440 Hz. It
    // is looped, so the measurement never runs into silence.
    for (int i = 0; i < 44100; ++i) tone.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.0627)));

    auto measure = [&](float pan) {
        SideEnergy e;
        int handle = h.engine().audio.playClip(tone, 1.0f, true, pan);
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
        EXPECT_GE(handle, 0);
        Mix_RegisterEffect(MIX_CHANNEL_POST, SideEnergy::collect, nullptr, &e);
        // The device's own clock: a tenth of a second of mix, or give up after five.
        for (int i = 0; i < 500; ++i) {
            // The callback adds to the same fields on the audio thread, so the count is read under
            // the lock that thread holds while mixing.
            SDL_LockAudio();
            long frames = e.frames;
            SDL_UnlockAudio();
            if (frames > 4410) break;
            SDL_Delay(10);
        }
        // The effect holds a pointer to this local, so it must be taken off before the function
        // returns, and before the sums are read without the lock.
        Mix_UnregisterEffect(MIX_CHANNEL_POST, SideEnergy::collect);
        h.engine().audio.stop(handle);
        EXPECT_GT(e.frames, 4410) << "the device never mixed";
        return e;
    };
    SideEnergy left = measure(-0.7f);
    // Energy goes with the square of loudness, so four times the energy is twice the amplitude.
    EXPECT_GT(left.left, 4 * left.right) << "a sound on the left of the table";
    SideEnergy middle = measure(0.0f);
    EXPECT_NEAR(middle.left / middle.right, 1.0, 0.05) << "the channel forgets the pan before";
    // Balance alone could also come from both sides being quiet. This compares with the earlier
    // run's weak side and shows the right one back at strength.
    EXPECT_GT(middle.right, 4 * left.right);
}

TEST(AudioOutTest, TheDeviceSleepsAfterASecondOfSilenceAndWakesForTheNextSound) {
    support::Harness h;
    sdl::Window::prepareDrivers(true);
    // Lives outside the block so that it outlasts the audio device, whose thread writes into it.
    SideEnergy mixed;
    {
        sdl::AudioOut audio;
        ASSERT_TRUE(audio.open());
        Mix_RegisterEffect(MIX_CHANNEL_POST, SideEnergy::collect, nullptr, &mixed);
        auto mixedFrames = [&] {
            SDL_LockAudio();
            long f = mixed.frames;
            SDL_UnlockAudio();
            return f;
        };
        // Waits on the device's own clock until `done`, at most five seconds.
        auto waitFor = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 500 && !done(); ++i) SDL_Delay(10);
            return done();
        };
        art::Clip blip;
        blip.sampleRate = 44100;
        blip.samples.assign(441 * 2, 3000);  // a hundredth of a second

        // A looping sound never lets it sleep, however long.
        int loop = h.engine().audio.playClip(blip, 1.0f, true);
        ASSERT_GE(loop, 0);
        // The time is handed in by the caller, so a test can let seconds of silence pass without
        // waiting for them.
        audio.sleepIfSilent(0);
        audio.sleepIfSilent(5);
        EXPECT_FALSE(audio.asleep());
        h.engine().audio.stop(loop);

        // The device ends sounds on its own clock, so the test waits until no channel plays before
        // it starts counting quiet.
        ASSERT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }));
        // The first quiet call only notes the time. From 10, the call at 10.5 is too early and the
        // one at 11.1 is past the second.
        audio.sleepIfSilent(10);  // quiet from here
        audio.sleepIfSilent(10.5);
        EXPECT_FALSE(audio.asleep()) << "half a second of quiet is not enough";
        audio.sleepIfSilent(11.1);
        ASSERT_TRUE(audio.asleep());
        // Asleep means the mixing callback no longer runs, so the frame count must stand still;
        // the flag alone would not show that.
        long before = mixedFrames();
        SDL_Delay(200);  // ten device buffers' time
        EXPECT_EQ(mixedFrames(), before) << "the mixing thread kept mixing while asleep";

        int next = h.engine().audio.playClip(blip, 1.0f, false);
        EXPECT_GE(next, 0);
        EXPECT_FALSE(audio.asleep());
        EXPECT_TRUE(waitFor([&] { return mixedFrames() > before; })) << "the sound woke no mixing";

        // A muted loop (the music switched off) lets it sleep; turned up, it wakes it.
        ASSERT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }));
        // Still playing as far as the mixer knows, so silence has to be judged by volume as well
        // as by whether a channel is busy.
        int music = h.engine().audio.playClip(blip, 0.0f, true);
        ASSERT_GE(music, 0);
        audio.sleepIfSilent(20);
        audio.sleepIfSilent(21.5);
        EXPECT_TRUE(audio.asleep());
        // Waking happens inside the volume call, not on the next check, so the music is heard at
        // once.
        h.engine().audio.setVolume(music, 0.8f);
        EXPECT_FALSE(audio.asleep());
        audio.sleepIfSilent(30);
        audio.sleepIfSilent(35);
        EXPECT_FALSE(audio.asleep()) << "the music plays";

        // Asleep again at the end: closing the device must not wait on its lock.
        h.engine().audio.setVolume(music, 0.0f);
        audio.sleepIfSilent(40);
        audio.sleepIfSilent(41.5);
        EXPECT_TRUE(audio.asleep());
        // Taken off while the mixer is still open, since the end of this block closes it.
        Mix_UnregisterEffect(MIX_CHANNEL_POST, SideEnergy::collect);
    }
}

TEST(CommandLineTest, ParsesEveryOptionAndRefusesBadOnes) {
    CommandLine c;
    std::string err;
    ASSERT_TRUE(CommandLine::parse(
        {"--data-dir",         "/tmp/d",    "--headless",   "--fast",        "--autoplay", "--script",  "s.txt",
         "--screenshots",      "shots",     "--quit-after", "2.5",           "--seed",     "42",        "--server-host",
         "http://127.0.0.1:9", "--ca-file", "ca.pem",       "--window-size", "1080x1920",  "--verbose", "--version"},
        c, err))
        << err;
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_TRUE(c.headless && c.fast && c.autoplay && c.verbose && c.version);
    EXPECT_EQ(c.script, "s.txt");
    EXPECT_EQ(c.screenshots, "shots");
    EXPECT_DOUBLE_EQ(c.quitAfter, 2.5);
    EXPECT_TRUE(c.hasSeed);
    EXPECT_EQ(c.seed, 42u);
    EXPECT_EQ(c.serverHost, "http://127.0.0.1:9");
    EXPECT_EQ(c.caFile, "ca.pem");
    EXPECT_EQ(c.windowWidth, 1080);
    EXPECT_EQ(c.windowHeight, 1920);
    // What the front end is handed is what was asked for.
    auto f = c.frontEnd();
    // No option is called busy; it is worked out from the others, true for this command line and
    // false for the empty one below.
    EXPECT_TRUE(f.headless && f.fast && f.busy);
    EXPECT_EQ(f.script, "s.txt");
    EXPECT_EQ(f.screenshots, "shots");
    EXPECT_DOUBLE_EQ(f.quitAfter, 2.5);
    EXPECT_EQ(f.windowWidth, 1080);
    EXPECT_EQ(f.windowHeight, 1920);

    // Parsed into the same object on purpose: the values from the long line must all fall back to
    // their defaults, such as the width from 1080 to 540.
    ASSERT_TRUE(CommandLine::parse({}, c, err));
    EXPECT_FALSE(c.frontEnd().busy);
    EXPECT_EQ(c.windowWidth, 540);
    // A negative time means no limit was asked for, which is why "-1" is refused as a value below.
    EXPECT_LT(c.quitAfter, 0);
    EXPECT_FALSE(c.hasSeed);

    // Covers an unknown name, an option without its value, a word or trailing letters where a
    // number belongs, half a size, and a size that reads well but is too small.
    for (auto bad : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--data-dir"}, {"--quit-after", "soon"}, {"--quit-after", "-1"}, {"--seed", "12x"},
             {"--window-size", "540"}, {"--window-size", "540x"}, {"--window-size", "10x10"}}) {
        EXPECT_FALSE(CommandLine::parse(bad, c, err)) << bad[0];
        EXPECT_FALSE(err.empty());
    }
}

TEST(ScreenshotsTest, SavesTheRenderTargetAsPng) {
    support::Harness h;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    SDL_SetRenderDrawColor(r, 10, 200, 30, 255);
    SDL_RenderClear(r);
    std::string path = h.dataDir() + "/shot.png";
    ASSERT_TRUE(sdl::Screenshots::save(r, path));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 64);
    EXPECT_EQ(back->h, 48);
    // A PNG may load in another pixel layout, for instance without alpha. Converting first makes
    // the second byte green whatever the loader chose.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    auto p = static_cast<const Uint8*>(rgba->pixels);
    EXPECT_EQ(p[1], 200);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

// A script is read with a bound: a wrong file, /dev/zero above all (read
// whole, it never ends), is refused with a message and the command line's
// exit code.
TEST(GameProcessTest, AScriptOverOneMebibyteIsRefusedWithExitCodeTwo) {
    support::Harness h;
    const std::string dir = h.dataDir();
    const std::string quitLine = "at 0.1 quit\n";
    // Pads the script to exactly the size asked for: the quit line takes 12 bytes, so a file of
    // 1048576 gets 1048564 bytes of comment, its newline included. The stream is a temporary,
    // closed at the end of its statement, so the file is complete before the game reads it.
    auto scriptOf = [&](const char* name, size_t bytes) {
        std::string text(bytes - quitLine.size(), '#');
        text[bytes - quitLine.size() - 1] = '\n';  // one long comment line, then the quit
        std::ofstream(dir + "/" + name, std::ios::binary) << text << quitLine;
        return dir + "/" + name;
    };
    struct Case {
        std::string path;
        int code;
    } cases[] = {
        {scriptOf("exactly.script", 1u << 20), 0},
        {scriptOf("over.script", (1u << 20) + 1), 2},
        {"/dev/zero", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string log = dir + "/out.txt";
        // The time limit ends the run even if the script's own quit is never reached, so the test
        // cannot hang on it.
        pid_t pid = support::spawnGame({{"--headless", "--fast", "--quit-after", "5", "--data-dir", dir + "/data",
                                         "--script", c.path},
                                        {},
                                        {},
                                        {},
                                        log});
        ASSERT_GT(pid, 0);
        auto exit = support::waitGame(pid);
        std::ifstream in(log);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A process killed by a signal has no exit code to compare, so that is ruled out first.
        ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
        EXPECT_EQ(exit.code, c.code) << out;
        // Checked both ways: the message must appear with code 2 and must stay away when the
        // script of exactly 1 MiB runs.
        EXPECT_EQ(out.find("larger than 1 MiB") != std::string::npos, c.code == 2) << out;
    }
}

TEST(GameProcessTest, HeadlessFastRunPlaysItsScriptAndWritesScreenshots) {
    support::Harness h;  // for a temporary folder
    std::string dir = h.dataDir();
    std::ofstream(dir + "/s.txt") << "# smoke\nat 0.5 screenshot half\nat 1 bogus\nat 1.5 quit\n";
    std::string out;
    int code = support::runGame("--headless --fast --seed 7 --data-dir " + dir + "/data --screenshots " + dir +
                           "/shots --script " + dir + "/s.txt",
                       out);
    EXPECT_EQ(code, 0) << out;
    // Only "half" is asked for by the script; the other two pictures are taken by the game itself.
    for (auto name : {"scene0-1.png", "half.png", "quit.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/shots/" + name)) << name << "\n" << out;
    EXPECT_NE(out.find("line 3: unknown command 'bogus'"), std::string::npos) << out;

    // The version the build was made with is the one the game shows.
    out.clear();
    EXPECT_EQ(support::runGame("--version", out), 0);
    EXPECT_EQ(out, GameRecord{}.run.nVer + "\n");

    out.clear();
    // A refused command line gives exit code 2, the same as a refused script, and prints the usage
    // text.
    EXPECT_EQ(support::runGame("--no-such-option", out), 2);
    EXPECT_NE(out.find("usage:"), std::string::npos);
}

}  // namespace
