#pragma once
// `sixpockets --play-replay FILE`: plays a replay file through app::playReplay
// instead of starting the game, and prints what it scored as one line:
//
//   replay played: {"levels":[...7 scores],"winBonus":N,"total":N,"strikes":N,"sameReplay":true}
//   replay refused: REASON
//
// The same build does it natively and in the browser, so one replay can be
// shown to score the same in both. The table writes into a data folder while
// it plays: this one is a scratch folder of its own, never the player's, so a
// replay (or a link to the page that names one) cannot touch a saved game.
#include <string>

namespace app {

// 0 when the replay played, 1 when it was refused or could not be read.
int playReplayFile(const std::string& path);

}  // namespace app
