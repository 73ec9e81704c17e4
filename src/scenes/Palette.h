#pragma once
// The colours the menu and the table's screens share: dark felt panels,
// lighter felt controls, gold for the main action, warm ink on them.
#include "platform/Math.h"

namespace scenes {

constexpr platform::Color kPanel{6, 32, 21, 236};
constexpr platform::Color kControl{30, 112, 74, 255};
constexpr platform::Color kGoldFill{226, 180, 78, 255};
constexpr platform::Color kInk{246, 240, 226, 255};
constexpr platform::Color kInkDark{30, 26, 18, 255};
constexpr platform::Color kInkDim{170, 190, 176, 255};
// The level charts: the player's bars and the best game's behind them.
constexpr platform::Color kPlayerBar{120, 150, 130, 255};
constexpr platform::Color kTopBar{240, 240, 230, 150};

// A backdrop or scrim that covers whatever canvas an upright window shows,
// the tallest and the squarest phones included (the renderer clips it).
constexpr float kFullW = 2000, kFullH = 4000;

}  // namespace scenes
