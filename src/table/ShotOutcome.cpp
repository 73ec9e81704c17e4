#include "table/ShotOutcome.h"

#include "game/GameRecord.h"

void ShotOutcome::begin(GameRecord& b) {
    b.numDoubleShoot = 0;
    b.numBlackBallContact = 0;
    blackLost = false;
}

// The hit marker is 10 once set: the saved game has always held that value.
void ShotOutcome::whiteBallMoved(GameRecord& b) {
    if (b.numBlackBallContact <= 0) b.numBlackBallContact += 10;
}

void ShotOutcome::whiteBallFell(GameRecord& b) {
    b.numActiveBall -= 1;
    b.numDoubleShoot += 1;
    whiteBallMoved(b);
}

void ShotOutcome::blackBallFell(GameRecord& b) {
    b.numBlackBall -= 1;
    blackLost = true;
}

int ShotOutcome::ballsFell(const GameRecord& b) { return b.numDoubleShoot; }

bool ShotOutcome::noBallHit(const GameRecord& b) { return b.numBlackBallContact == 0; }

bool ShotOutcome::foul(const GameRecord& b) const { return !blackLost && noBallHit(b); }
