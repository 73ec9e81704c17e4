#include "game/Scoring.h"

#include <algorithm>

#include "game/Limits.h"

namespace scoring {
namespace {
int bounded(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, limits::kMaxCount)); }

// A product held at the ceiling: each factor is first brought into 0 to the
// ceiling, and the product stops there before it could overflow.
int times(long long a, long long b) {
    a = bounded(a);
    b = bounded(b);
    if (a == 0 || b == 0) return 0;
    return a > limits::kMaxCount / b ? limits::kMaxCount : bounded(a * b);
}
}  // namespace

int capturePoints(int price, int xBonus, bool multiplied) { return multiplied ? times(xBonus, price) : bounded(price); }

int multiBallBonus(int ballsInShot, int price, int difficulty) {
    if (ballsInShot < 2) return 0;
    return times(times(ballsInShot, static_cast<long long>(price) + 5), static_cast<long long>(difficulty) + 1);
}

int winBonus(int blackBallsLeft, int bonusPerBall) { return times(blackBallsLeft, bonusPerBall); }

void addPoints(int& score, int points) { score = bounded(static_cast<long long>(score) + points); }

}  // namespace scoring
