/*
 * Pads by value range: 42 first passes the below-100 test, giving 0042.
 */
#include "game/ScoreText.h"

std::string scoreText(int v) {
    std::string digits = std::to_string(v);
    if (v < 0) return digits;
    if (v < 10) return "000" + digits;
    if (v < 100) return "00" + digits;
    if (v < 1000) return "0" + digits;
    return digits;
}
