#include "game/Scoring.h"

#include <algorithm>

#include "game/Limits.h"

namespace scoring {
namespace {
int bounded(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, limits::kMaxCount)); }
}  // namespace

int capturePoints(int price, int xBonus, bool multiplied) {
    return bounded(multiplied ? static_cast<long long>(xBonus) * price : price);
}

int multiBallBonus(int ballsInShot, int price, int difficulty) {
    if (ballsInShot < 2) return 0;
    return bounded(static_cast<long long>(ballsInShot) * (static_cast<long long>(price) + 5) *
                   (static_cast<long long>(difficulty) + 1));
}

int winBonus(int blackBallsLeft, int bonusPerBall) {
    return bounded(static_cast<long long>(blackBallsLeft) * bonusPerBall);
}

void addPoints(int& score, int points) { score = bounded(static_cast<long long>(score) + points); }

}  // namespace scoring
