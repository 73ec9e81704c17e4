#pragma once
// Every points rule of the game in one place: what a pocketed white ball is
// worth, the bonus for several balls in one shot, the bonus for the black
// balls left after the last level, and the scores that earn a spare black
// ball. Every result stays within 0 and limits::kMaxCount, so no input the
// files can carry makes the arithmetic overflow. The table controller, the score display, the popup and the winner
// screen all ask here, so a score and the text that shows it never disagree.
#include <array>

namespace scoring {

// A pocketed white ball: its level's price, times the multiplier when the
// ball's rule applies it.
int capturePoints(int price, int xBonus, bool multiplied);

// Several white balls in one shot: each is worth its price and 5 more, times
// the difficulty step (Easy 1, Normal 2, Hard 3). One ball or none earns nothing.
int multiBallBonus(int ballsInShot, int price, int difficulty);

// After the last level: each black ball left is worth the difficulty's win bonus.
int winBonus(int blackBallsLeft, int bonusPerBall);

// Adds points to a score without overflow: scores stay within 0 and
// limits::kMaxCount, however a hand-edited file started them.
void addPoints(int& score, int points);

// A spare black ball is earned when the score first passes each of these.
inline constexpr std::array<int, 2> kSpareBallScores{1500, 2500};
// True when a score that went from before to now has passed the threshold.
constexpr bool crossed(int threshold, int before, int now) { return now >= threshold && before < threshold; }

}  // namespace scoring
