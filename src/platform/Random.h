#pragma once
// The game's one source of uniform random whole numbers. Seeded from the
// command line (--seed) or the clock, so a scripted run can be repeated,
// natively and in the browser alike.
#include <cstdint>

namespace platform::random {

void seed(std::uint64_t value);

// The generator's next raw 64-bit draw (a new game's own seed is one).
std::uint64_t draw64();

// A whole number drawn uniformly from [minInclusive, maxExclusive).
int range(int minInclusive, int maxExclusive);

// A number drawn uniformly from [0, span) out of a generator's raw 64-bit
// draws, by rejection; 0 when span is 0 or 1. range() maps through it.
std::uint64_t below(std::uint64_t span, std::uint64_t (*draw)());

}  // namespace platform::random
