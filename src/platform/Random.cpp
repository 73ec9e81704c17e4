#include "platform/Random.h"

#include <limits>
#include <random>

namespace platform::random {
namespace {
// mt19937_64's output is fixed by the standard; the distributions of the
// standard library are not (libstdc++ and libc++ map the same draws to
// different numbers), so the mapping below is ours and a seed gives the
// same game in every build.
std::mt19937_64& engine() {
    static std::mt19937_64 e{0x5eed5eedULL};
    return e;
}
}  // namespace

void seed(std::uint64_t value) { engine().seed(value); }

std::uint64_t draw64() { return static_cast<std::uint64_t>(engine()()); }

std::uint64_t below(std::uint64_t span, std::uint64_t (*draw)()) {
    if (span <= 1) return 0;
    // Draws in the incomplete last block of `span` are thrown away, so every
    // value is equally likely.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = kMax - kMax % span;
    for (;;) {
        std::uint64_t x = draw();
        if (x < limit) return x % span;
    }
}

int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    auto offset = below(span, [] { return static_cast<std::uint64_t>(engine()()); });
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

}  // namespace platform::random
