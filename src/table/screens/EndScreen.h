#pragma once
// What the winner and the game-over screens do alike: their buttons and busy
// overlay, the score line, the warning under it, and the single trip back to
// the menu with the result marked for the local top list. WinnerScreen and
// GameOverScreen keep their own operations and call these.
#include <string>

namespace platform {
class GameObject;
}

namespace endScreen {

// Only the way back is open: the continue and online rating buttons lead nowhere.
void onlyBackOpen(platform::GameObject* continueBut, platform::GameObject* backBut, platform::GameObject* gPlay);
void showScore(platform::GameObject* infoText, int score);
// A continued game's result is not sent, nor an offline game's: the warning says so.
void warningPause(platform::GameObject* warningText);
// An offline game's end screen says at once that it is not for the world TOP.
void offlineNote(platform::GameObject* warningText);
// Marks the result for the menu's record keeper, which writes the top list.
void markRecord(platform::GameObject* busyOverlay);
// The first call of a trip back clears an existing saved game and answers
// true; until backToMenu, later calls answer false.
bool startEnds(bool& isSave, std::string& fileCont);
void backToMenu(platform::GameObject* gameLogic, bool& isSave);

}  // namespace endScreen
