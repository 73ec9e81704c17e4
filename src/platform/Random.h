#pragma once
// The game's one source of uniform random whole numbers. Seeded from the
// command line (--seed) or the clock, so a scripted run can be repeated.
#include <cstdint>

namespace platform::random {

void seed(std::uint64_t value);

// A whole number drawn uniformly from [minInclusive, maxExclusive).
int range(int minInclusive, int maxExclusive);

}  // namespace platform::random
