#pragma once
// Per-level tuning of a game: points of a white ball, highest multiplier, pocket
// target radius, aim-help chance and bonus type. GameRecord copies these rows into its
// own tables (resetGame/setDiff/setTypeGame); nothing else reads them directly.
//
// Every table has 10 elements indexed by level: element n belongs to level n
// (1 to 7); elements 0, 8 and 9 are never read and hold 0.
#include <array>

namespace levelTables {

using LevelTable = std::array<int, 10>;

inline constexpr int difficultyCount = 3;  // 0 Easy, 1 Normal, 2 Hard

// Bonus type of a level, as stored in GameRecord::levels.gameType.
inline constexpr int bonusDouble = 1;
inline constexpr int bonusTarget = 2;

// Bonus type of a game, as stored in GameRecord::settings.typeGame.
inline constexpr int typeAlternate = 0;
inline constexpr int typeAllDouble = 1;
inline constexpr int typeAllTarget = 2;
inline constexpr int typeRandom = 3;
inline constexpr int typeAlternateToo = 4;  // an old button value, same as typeAlternate

// Rows indexed by difficulty. The "Initial" rows hold until a difficulty is chosen.
extern const LevelTable priceBall[difficultyCount];
extern const LevelTable priceBallInitial;

extern const LevelTable maxBonus;  // the same on every difficulty
extern const LevelTable maxBonusInitial;

extern const LevelTable targetRadius[difficultyCount];
extern const LevelTable targetRadiusInitial;

extern const LevelTable chance[difficultyCount];
extern const LevelTable chanceInitial;

// Points per black ball left when all levels are won.
extern const int winBonus[difficultyCount];
extern const int winBonusInitial;

// gameType rows for the fixed bonus types; Random is drawn per game.
extern const LevelTable gameTypeAlternate;  // also the table before any choice
extern const LevelTable gameTypeAllDouble;
extern const LevelTable gameTypeAllTarget;

}  // namespace levelTables
