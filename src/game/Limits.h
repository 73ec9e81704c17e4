#pragma once
// Bounds for numbers that come back from the game's files. The files are the
// player's to edit, so every count read from them is brought into a range in
// which the game's own arithmetic (a few additions and small products per
// shot, sums of eleven level scores) cannot overflow.
#include <algorithm>
#include <limits>

namespace limits {

// Far beyond any real game (a perfect game scores a few thousand), and eleven
// of them still add up well inside an int.
inline constexpr int kMaxCount = 100'000'000;

// The largest total a top-list line can hold and still be read back.
inline constexpr long long kMaxTotal = std::numeric_limits<int>::max();

inline int count(int v) { return std::clamp(v, 0, kMaxCount); }

}  // namespace limits
