// Pre-scaled copies on the software renderer: made once for a steady size,
// never for a size that changes each frame, and drawn like the original.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/ScaledCache.h"
#include "platform/sdl/Window.h"

namespace {

// Draws on a software renderer whose target is a surface in memory, so the tests can read the
// finished pixels back. The fixture supplies that renderer and a tiny source texture. A test asks
// the cache with get for a contents number, a texture and a size, closes each frame with endFrame,
// and checks when a copy appears, is reused, is refused or is dropped. The limit on size is tried
// on a separate, larger renderer.
class ScaledCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before SDL_Init, because SDL picks its video driver there.
        platform::sdl::Window::prepareDrivers(true);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        // SDL returns no renderer for a null surface, so this check covers a failed surface as
        // well.
        ASSERT_NE(renderer, nullptr);
        // A 4 x 4 checker with half-transparent squares.
        source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4);
        std::vector<Uint8> px(4 * 4 * 4);
        // Column plus row decides the square: pixel 5 is column 1, row 1, sum 2, so opaque; pixel
        // 1 has sum 1 and gets alpha 128.
        for (int i = 0; i < 16; ++i) {
            bool on = ((i % 4) + (i / 4)) % 2 == 0;
            px[4 * i + 0] = on ? 240 : 20;
            px[4 * i + 1] = 120;
            px[4 * i + 2] = on ? 30 : 200;
            px[4 * i + 3] = on ? 255 : 128;
        }
        // The pitch is 16 bytes: 4 pixels of 4 bytes each.
        SDL_UpdateTexture(source, nullptr, px.data(), 16);
        // Without blending the alpha of 128 would be ignored and the comparison of blended results
        // would prove nothing.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    }
    // The texture belongs to the renderer and the renderer draws into the surface, so they go in
    // that order. The null checks matter when an assertion in SetUp stopped it halfway.
    void TearDown() override {
        if (source) SDL_DestroyTexture(source);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // Clears to the same opaque colour on each call, so two results differ only by the texture
    // drawn. Returns whole rows of the surface, pitch times height bytes.
    std::vector<Uint8> draw(SDL_Texture* tex) {
        SDL_SetRenderDrawColor(renderer, 10, 60, 30, 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst{20, 30, 150, 90};
        SDL_RenderCopy(renderer, tex, nullptr, &dst);
        auto p = static_cast<Uint8*>(surface->pixels);
        return {p, p + surface->pitch * surface->h};
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* source = nullptr;
};

TEST_F(ScaledCacheTest, ASteadySizeIsScaledOnceAndLooksLikeTheScaledOriginal) {
    platform::sdl::ScaledCache cache(renderer);
    // Runs one frame fewer than kSteadyFrames; the get after the loop falls in the frame that
    // completes the count.
    for (std::uint64_t f = 1; f < platform::sdl::ScaledCache::kSteadyFrames; ++f) {
        EXPECT_EQ(cache.get(1, source, 150, 90), nullptr) << "not yet steady: drawn scaled as usual";
        EXPECT_EQ(cache.get(1, source, 150, 90), nullptr) << "twice in a frame is not two frames";
        cache.endFrame();
    }
    SDL_Texture* copy = cache.get(1, source, 150, 90);
    ASSERT_NE(copy, nullptr);
    cache.endFrame();
    EXPECT_EQ(cache.get(1, source, 150, 90), copy) << "made once, then reused";
    EXPECT_EQ(cache.get(1, nullptr, 150, 90), copy) << "found by its contents, the source let go";
    EXPECT_EQ(cache.get(1, nullptr, 151, 90), nullptr) << "no source: nothing new is made";
    EXPECT_EQ(cache.get(3, source, 150, 90), nullptr) << "other contents, another copy";
    EXPECT_EQ(cache.made(), 1u);
    int w = 0, h = 0;
    SDL_QueryTexture(copy, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 90);

    auto direct = draw(source);
    auto cached = draw(copy);
    int worst = 0;
    // Uint8 values are promoted to int before the subtraction, so a negative difference survives
    // until abs.
    for (size_t i = 0; i < direct.size(); ++i) worst = std::max(worst, std::abs(direct[i] - cached[i]));
    EXPECT_LE(worst, 4) << "blending the copy matches blending the original";
}

TEST_F(ScaledCacheTest, ASizeThatChangesEveryFrameIsNeverCopiedAndUnusedCopiesGo) {
    platform::sdl::ScaledCache cache(renderer);
    // Sizes run from 50 to 79 and none comes twice, so no size gathers a second frame.
    for (int f = 0; f < 30; ++f) {
        EXPECT_EQ(cache.get(1, source, 50 + f, 50 + f), nullptr);
        cache.endFrame();
    }
    // A clip's frame: three frames on screen, then the next picture.
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(cache.get(7, source, 120, 40), nullptr);
        cache.endFrame();
    }
    EXPECT_EQ(cache.made(), 0u);
    for (int f = 0; f < 4; ++f) {
        cache.get(1, source, 120, 40);
        cache.endFrame();
    }
    EXPECT_NE(cache.get(1, source, 120, 40), nullptr);
    // Only endFrame is called, so the copy ages without being asked for.
    for (int f = 0; f < 120; ++f) cache.endFrame();
    EXPECT_EQ(cache.size(), 0u) << "a copy unused for a while is dropped";
    EXPECT_EQ(cache.get(1, source, 4, 4), nullptr) << "the original size needs no copy";
}

TEST_F(ScaledCacheTest, AFullWindowPictureIsCopiedInATallWindowButNothingBiggerThanIt) {
    // A 1440 x 3120 window: the felt (about 1300 x 2600) is stretched from a
    // small tile; its copy keeps a tall phone's frame a plain blit.
    SDL_Surface* tall = SDL_CreateRGBSurfaceWithFormat(0, 1440, 3120, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(tall, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(tall);
    ASSERT_NE(r, nullptr);
    SDL_Texture* tile = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4);
    {
        // The block ends the cache's life before r is destroyed, as its copies are textures of r.
        platform::sdl::ScaledCache cache(r);
        // The window's own size still passes and one row more fails. A width of 2048 passes
        // although the window is 1440 wide, while 2049 fails, so the window's sides are not the
        // only measure.
        struct Case {
            int w, h;
            bool copied;
        } cases[] = {{1300, 2600, true}, {1440, 3120, true}, {2049, 3000, false}, {1440, 3121, false}, {2048, 2048, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
            for (std::uint64_t f = 1; f < platform::sdl::ScaledCache::kSteadyFrames; ++f) {
                cache.get(2, tile, c.w, c.h);
                cache.endFrame();
            }
            EXPECT_EQ(cache.get(2, tile, c.w, c.h) != nullptr, c.copied);
            // Empties the cache so that each case has to earn its copy anew.
            cache.clear();
        }
    }
    SDL_DestroyTexture(tile);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(tall);
}

}  // namespace
