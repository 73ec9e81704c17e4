#pragma once
// The colours the menu and the table's screens share: dark felt panels,
// lighter felt controls, gold for the main action, warm ink on them.
#include <cstdint>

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

// The menu's felt behind its windows and its top band; the grey of buttons
// that lead nowhere; the chosen difficulty.
constexpr platform::Color kFelt{12, 58, 38, 255};
constexpr platform::Color kFeltDark{8, 40, 26, 255};
constexpr platform::Color kGrey{48, 60, 54, 255};
constexpr platform::Color kChosen{136, 92, 14, 255};
// Shadows and scrims.
constexpr platform::Color kShadow{0, 0, 0, 110};
// The head-up bar is solid: the cue that reaches up there goes under it
// and never shows over a counter.
constexpr platform::Color kBar{6, 32, 21, 255};
constexpr platform::Color kScrim{0, 0, 0, 150};

// The aim guide: its ink on the white set (Double levels) and the red set
// (Target levels), the lighter ink of the lines after the contact (they must
// read on either felt), the dark shade under every line, the lit pocket's
// ring, the scratch's ring and the stop mark at a jaw.
constexpr platform::Color kGuideWhite{255, 255, 255, 235};
constexpr platform::Color kGuideRed{255, 96, 80, 245};
constexpr platform::Color kGuideAfterWhite{255, 255, 255, 245};
constexpr platform::Color kGuideAfterRed{255, 230, 225, 245};
constexpr platform::Color kGuideShade{0, 20, 10, 120};
constexpr std::uint8_t kGuideBlackAfterAlpha = 215;  // the black ball's run after the contact: a little fainter
constexpr platform::Color kPocketLit{120, 255, 140, 255};
constexpr platform::Color kScratch{255, 72, 60, 255};
constexpr platform::Color kGuideStop{255, 214, 90, 255};

// A backdrop or scrim that covers whatever canvas an upright window shows,
// the tallest and the squarest phones included (the renderer clips it).
constexpr float kFullW = 2000, kFullH = 4000;

}  // namespace scenes
