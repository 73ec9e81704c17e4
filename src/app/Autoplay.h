#pragma once
// The built-in player (--autoplay): it looks at the screen the way a player
// does and answers through the same doors a player's input reaches: taps on
// buttons (injected touches), the back key, and at the table the cue turn
// and strike operations the touch gestures send. It is how the game shows
// itself and how soak runs play whole games.
namespace app {

struct AutoplayStats {
    int shots = 0;
    int gamesStarted = 0;
    int levelsWon = 0;
};

void installAutoplay();  // hooks the player into the engine's frame
const AutoplayStats& autoplayStats();

}  // namespace app
