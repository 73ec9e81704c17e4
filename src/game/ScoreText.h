#pragma once
// Scores on screen have at least four digits: 7 -> "0007", 750 -> "0750",
// 1234 -> "1234". Used by the popup, the top list, the level chart and the end screens.
#include <string>

// Negative values never come from play; they are written plainly ("-5"), unpadded.
std::string scoreText(int v);
