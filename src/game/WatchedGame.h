#pragma once
// Watching a game of the world top: its replay is fetched from the rating
// server in the background (polled, nothing waits), then played back on the
// table in a record and a data folder of its own, so that it changes
// nothing of the player's: no settings, no top list, no saved game, no sound
// level, no waiting games. Leaving puts the player's record and folder back
// as they were, and the menu opens on the world top again.
//
// The world top window asks for a game and starts watching it once it is
// in; the table scene builds its watch bar while watching(); the menu scene
// calls finishLeaving() before anything reads the record.
#include <string>

#include "game/Replay.h"
#include "game/TextTables.h"

namespace watchedGame {

enum class Fetch { None, Loading, Loaded, Failed };

// Asks for the replay of this game (an entry of the world top of listDay,
// "" for the all-time table); a request already running is dropped.
void fetch(long long gameId, const std::string& playerName, const std::string& listDay = {});
// Drops a running request and forgets a loaded or failed one.
void cancel();
// Moves the request on; the world top window calls it each frame.
Fetch fetchState();
// Why the fetch failed, for the window.
textTables::watchText::Line failure();

// With a loaded replay: puts the player's record and files aside, gives the
// record the replay's settings and seed, and loads the table. False (and
// nothing changed) without one.
bool begin();
// A watched game is on the table.
bool watching();
const replay::Replay& replay();
// Whose game it is, and the table it was tapped on (the menu opens it again).
const std::string& playerName();
const std::string& listDay();
// The table's way out: back to the menu, which puts everything back.
void leave();
// The menu scene calls it first: when a watched game ends there, the
// player's record and folder come back, and it answers true (the menu then
// opens the world top).
bool finishLeaving();

// Back to nothing fetched, nothing watched, the scratch folder gone (tests;
// the record and the data folder are the caller's to set).
void reset();

}  // namespace watchedGame
