#include "platform/Random.h"

#include <random>

namespace platform::random {
namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e{0x5eed5eedULL};
    return e;
}
}  // namespace

void seed(std::uint64_t value) { engine().seed(value); }

int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine());
}

}  // namespace platform::random
