#pragma once
// Keeps a game through a way out the player did not choose, and brings it
// back whole. At the process's exit (the window's close button, SIGTERM,
// SIGINT, the page hidden or left) a shot still running is played out at once
// and the game at rest goes to the saved game's file, its replay beside it.
// When a continued game's replay was kept, the table is played again from
// level 1 along that replay, a few milliseconds of each frame under the
// loading cover, until it stands where it was left; from there the player
// goes on with the same game and the same replay, ranked as one game.
namespace app::gameKeeper {

// Boot (and the test harness): the engine runs a continued game's replay
// ahead whenever a table scene asks for it. Once a process; more calls do nothing.
void install();
// App::onLeave, before the settings are written.
void keepOnLeave();

}  // namespace app::gameKeeper
