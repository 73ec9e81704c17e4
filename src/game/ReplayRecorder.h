#pragma once
// Records the game being played as a replay (game/Replay.h). The table
// controller starts it when a game starts at level 1 (a continued game drops
// it: it is never rated), the strike and the video offer's spare ball add
// their moves, and the end of the game (game over or the winner's bonus)
// finishes it. Each new game gets a seed of its own, drawn from the random
// source and put back into it, so the replay's seed is the whole story of
// the game's random draws.
#include <cstdint>
#include <optional>
#include <string>

#include "game/Replay.h"

struct GameRecord;

namespace replayRecorder {

// A new game at level 1: its seed is drawn (or the one useSeed gave), the
// random source reseeded with it, a Random game's level types drawn from it
// (seededLevelTypes), and the settings that change play taken.
void beginGame(GameRecord& b);
// The game is a continued one: nothing of it is recorded.
void dropGame();
void strike(float cueAngle, float power);
void videoBall();
// The game has ended with this total: its replay becomes finished().
void finishGame(long long score);

bool recording();
// The game that ended last, as JSON, once it has ended; empty while a game
// runs, for a continued game, and for one that outgrew the replay's bounds.
const std::string& finished();
// The replay of the game still going (for tests and the replay player).
const replay::Replay& current();
// The same while it is recorded whole: what a saved game keeps beside it.
// Nothing for a continued game that is not recorded or one grown too long.
std::optional<replay::Replay> soFar();

// The next beginGame takes this seed instead of drawing one: a replay plays
// again with its own.
void useSeed(std::uint64_t seed);
// The next beginGame records this token and daily flag (a seed the rating
// server dealt); without it a game records "" and false: an offline game.
void useToken(const std::string& token, bool daily);
// Back to no game, no finished replay, no seed or token given.
void reset();

}  // namespace replayRecorder
