#include "game/Scoring.h"

namespace scoring {

int capturePoints(int price, int xBonus, bool multiplied) { return multiplied ? xBonus * price : price; }

int multiBallBonus(int ballsInShot, int price, int difficulty) {
    if (ballsInShot < 2) return 0;
    return ballsInShot * (price + 5) * (difficulty + 1);
}

int winBonus(int blackBallsLeft, int bonusPerBall) { return blackBallsLeft * bonusPerBall; }

}  // namespace scoring
