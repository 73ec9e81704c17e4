#pragma once
// The end screens' "Send Result in Top" with a world rating: the finished
// game's replay goes to the rating in the background (game/WorldRating),
// the busy overlay says it is on its way and then what became of it (ranked
// with its place, waiting for a later send, refused) before the screen goes
// on as it always did. The screen waits a few seconds of game time at most,
// never a frame: a game with no answer by then is kept and sent later.
#include <functional>

#include "platform/Sequence.h"

namespace platform {
class GameObject;
}

namespace worldSend {

// How long the screen waits for the rating's answer, and how long it shows it.
inline constexpr float kAnswerWaitSeconds = 6.0f;
inline constexpr float kShowSeconds = 2.5f;

// A rating host is set and this game has a replay (it started at level 1 and
// was not continued) on a seed the server dealt: the send button sends it
// to the world rating.
bool offered();
// A rating host is set and this game has a replay, but on a seed no server
// dealt (none was kept): it is for the local top list only.
bool playedOffline();
// The player has not chosen a name yet: the first send asks for it.
bool nameWanted();
// Sends the game and shows on the busy overlay what became of it, then runs `then`.
platform::Task send(platform::GameObject* busyOverlay, std::function<void()> then);

}  // namespace worldSend
