#pragma once
// The game's three scenes, by the index the engine loads them with.
namespace game::scene {

constexpr int kStartup = 0;
constexpr int kMenu = 1;
constexpr int kTable = 2;

}  // namespace game::scene
