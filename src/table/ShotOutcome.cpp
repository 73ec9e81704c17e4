/*
 * Keeps a shot's tally partly in the level record and partly in blackLost, so foul() can be
 * trusted only between begin() at the strike and close() after the judging.
 */
#include "table/ShotOutcome.h"

void ShotOutcome::begin(GameRecord::Level& l) {
    l.numDoubleShoot = 0;
    l.numBlackBallContact = 0;
    blackLost = false;
}

// The hit marker is 10 once set: the saved game has always held that value.
void ShotOutcome::whiteBallMoved(GameRecord::Level& l) {
    if (l.numBlackBallContact <= 0) l.numBlackBallContact += 10;
}

void ShotOutcome::whiteBallFell(GameRecord::Level& l) {
    l.numActiveBall -= 1;
    l.numDoubleShoot += 1;
    whiteBallMoved(l);
}

void ShotOutcome::blackBallFell(GameRecord::Game& g) {
    blackLost = true;
    loseBlackBall(g);
}

void ShotOutcome::payFoul(GameRecord::Game& g) { loseBlackBall(g); }

void ShotOutcome::loseBlackBall(GameRecord::Game& g) {
    // The count drops before the listener runs, so a callback reads the new number; an unset
    // callback is skipped.
    g.numBlackBall -= 1;
    if (onBlackBallLost) onBlackBallLost();
}

int ShotOutcome::ballsFell(const GameRecord::Level& l) { return l.numDoubleShoot; }

bool ShotOutcome::noBallHit(const GameRecord::Level& l) { return l.numBlackBallContact == 0; }

bool ShotOutcome::foul(const GameRecord::Level& l) const { return !blackLost && noBallHit(l); }
