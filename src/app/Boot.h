#pragma once
// Starting the game: registers the scenes, connects the web client and
// loads the start-up scene. The front end calls boot() once before the
// first frame.
namespace app {
void boot();
void setAutoplay(bool on);
}  // namespace app
