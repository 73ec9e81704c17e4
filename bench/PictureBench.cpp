// Cost of a banner picture at a level end: the largest picture a server may
// send (2048 x 2048, solid, a few KB as PNG), decoded and shrunk to the
// banner window's size; and the shrinking alone.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "platform/ImageDecode.h"

namespace {

std::vector<std::uint8_t> solid(int w, int h, bool png) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 30, 140, 200, 255));
    std::vector<std::uint8_t> buffer(8 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    if (png) IMG_SavePNG_RW(s, rw, 0);
    else IMG_SaveJPG_RW(s, rw, 0, 80);
    buffer.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return buffer;
}

void BM_LargeBannerDecode(benchmark::State& state) {
    const auto bytes = solid(2048, 2048, state.range(0) == 0);
    for (auto _ : state) {
        platform::DecodedImage image;
        benchmark::DoNotOptimize(platform::decodeImage(bytes, image, platform::DecodeLimits{2048, 2048, 435, 525}));
    }
    state.SetLabel(state.range(0) == 0 ? "png" : "jpeg");
}
BENCHMARK(BM_LargeBannerDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShrinkLargeBanner(benchmark::State& state) {
    std::vector<std::uint8_t> src(2048u * 2048u * 4u, 100), dst(435u * 435u * 4u);
    for (auto _ : state) {
        platform::shrinkRgba(src.data(), 2048, 2048, 2048 * 4, 4, dst.data(), 435, 435);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_ShrinkLargeBanner)->Unit(benchmark::kMillisecond);

}  // namespace
