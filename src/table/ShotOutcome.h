#pragma once
// What one shot did: which white balls fell, whether the black ball was
// lost, whether any ball was hit, and so whether it was a foul. The balls
// tell it at the moment each thing happens (a physics step); the table
// controller begins it at the strike and judges the shot from it when the
// table comes to rest. The counts it keeps in the game record are the saved
// game's (balls pocketed by the shot, the hit marker), so it writes them
// there and nowhere else writes them. A black ball that goes, pocketed or paid
// for a foul, is taken off the record's count here and told at that moment to
// whoever listens (the score display's loss effect and red beat).
#include <functional>

#include "game/GameRecord.h"

struct ShotOutcome {
    // The black ball fell in a pocket during this shot.
    bool blackLost = false;

    // At the strike: nothing fell, nothing was hit.
    void begin(GameRecord::Level& l);
    // A white ball moves: the shot has hit a ball.
    static void whiteBallMoved(GameRecord::Level& l);
    // A white ball fell in a pocket: one ball fewer on the table, one more
    // for this shot, and the shot has hit a ball.
    static void whiteBallFell(GameRecord::Level& l);
    // Called at each black ball lost, as it is lost.
    std::function<void()> onBlackBallLost;

    // The black ball fell in a pocket: it is lost.
    void blackBallFell(GameRecord::Game& g);
    // The foul costs a black ball.
    void payFoul(GameRecord::Game& g);

    // White balls pocketed by this shot.
    static int ballsFell(const GameRecord::Level& l);
    // No white ball moved, none fell.
    static bool noBallHit(const GameRecord::Level& l);
    // A shot that hit no ball and lost no black ball costs one.
    bool foul(const GameRecord::Level& l) const;
    // The judged shot is done with: its black ball counts once.
    void close() { blackLost = false; }

private:
    void loseBlackBall(GameRecord::Game& g);
};
