#include "game/LevelTables.h"

namespace levelTables {

//                                   L1   L2   L3   L4   L5   L6   L7
const LevelTable priceBall[difficultyCount] = {
    LevelTable{0, 10, 14, 18, 20, 22, 24, 26, 0, 0},  // Easy
    LevelTable{0, 15, 18, 20, 24, 28, 32, 36, 0, 0},  // Normal
    LevelTable{0, 30, 32, 34, 36, 38, 40, 45, 0, 0},  // Hard
};
const LevelTable priceBallInitial{0, 10, 12, 14, 16, 18, 20, 22, 0, 0};

const LevelTable maxBonus{0, 3, 3, 4, 4, 5, 5, 6, 0, 0};
const LevelTable maxBonusInitial{0, 3, 4, 3, 4, 4, 5, 5, 0, 0};

const LevelTable targetRadius[difficultyCount] = {
    LevelTable{0, 24, 24, 23, 23, 22, 22, 21, 0, 0},  // Easy
    LevelTable{0, 22, 21, 20, 18, 17, 16, 15, 0, 0},  // Normal
    LevelTable{0, 5, 5, 5, 5, 5, 5, 5, 0, 0},         // Hard: pockets take only a straight ball
};
const LevelTable targetRadiusInitial{0, 24, 23, 21, 23, 21, 21, 22, 0, 0};

const LevelTable chance[difficultyCount] = {
    LevelTable{0, 100, 99, 99, 99, 98, 97, 97, 0, 0},  // Easy
    LevelTable{0, 99, 95, 93, 90, 90, 80, 80, 0, 0},   // Normal
    LevelTable{0, 5, 5, 5, 5, 5, 5, 5, 0, 0},          // Hard: almost no aim help
};
const LevelTable chanceInitial{0, 100, 99, 99, 99, 98, 97, 97, 0, 0};

const int winBonus[difficultyCount] = {100, 200, 300};
const int winBonusInitial = 45;

const LevelTable gameTypeAlternate{0, 1, 2, 1, 2, 1, 2, 1, 0, 0};
const LevelTable gameTypeAllDouble{0, 1, 1, 1, 1, 1, 1, 1, 0, 0};
const LevelTable gameTypeAllTarget{0, 2, 2, 2, 2, 2, 2, 2, 0, 0};

}  // namespace levelTables
