#include "table/ShotOutcome.h"

#include "game/GameRecord.h"

void ShotOutcome::begin(GameRecord& b) {
    b.level.numDoubleShoot = 0;
    b.level.numBlackBallContact = 0;
    blackLost = false;
}

// The hit marker is 10 once set: the saved game has always held that value.
void ShotOutcome::whiteBallMoved(GameRecord& b) {
    if (b.level.numBlackBallContact <= 0) b.level.numBlackBallContact += 10;
}

void ShotOutcome::whiteBallFell(GameRecord& b) {
    b.level.numActiveBall -= 1;
    b.level.numDoubleShoot += 1;
    whiteBallMoved(b);
}

void ShotOutcome::blackBallFell(GameRecord& b) {
    blackLost = true;
    loseBlackBall(b);
}

void ShotOutcome::payFoul(GameRecord& b) { loseBlackBall(b); }

void ShotOutcome::loseBlackBall(GameRecord& b) {
    b.game.numBlackBall -= 1;
    if (onBlackBallLost) onBlackBallLost();
}

int ShotOutcome::ballsFell(const GameRecord& b) { return b.level.numDoubleShoot; }

bool ShotOutcome::noBallHit(const GameRecord& b) { return b.level.numBlackBallContact == 0; }

bool ShotOutcome::foul(const GameRecord& b) const { return !blackLost && noBallHit(b); }
