#pragma once
// Line i of the chosen language's general text table (GameRecord::texts.myText). Past
// the table's end it is an empty string, so no screen ever reads out of bounds.
#include <cstddef>
#include <string>

// The entries of the general text table, by what each says.
namespace text {
enum General : std::size_t {
    Level,                 // 0
    BonusType,             // 1
    Score,                 // 2
    HiScore,               // 3
    MyScore,               // 4
    MaxBonus,              // 5
    Bonus,                 // 6
    BlackBalls,            // 7
    LevelComplete,         // 8
    LevelShort,            // 9
    NoContact,             // 10
    Excellent,             // 11
    Points,                // 12
    Double,                // 13
    Target,                // 14
    Type,                  // 15
    TargetBonus,           // 16
    GameOver,              // 17
    LevelInformation,      // 18
    SpareBlackBalls,       // 19
    ContinueGame,          // 20
    YouHave,               // 21
    ExitMenu,              // 22
    TotalScore,            // 23
    Date,                  // 24
    FBScore,               // 25
    SendBestScore,         // 26
    BlackBallsTimes,       // 27
    NoVideoGift,           // 28
    Hello,                 // 29
    Difficulty,            // 30
    Easy,                  // 31
    Normal,                // 32
    Hard,                  // 33
    Spare750,              // 34
    Spare1500,             // 35
    Spare2500,             // 36
    ConnectionError,       // 37
    ContinuedNotRated,     // 38
};
}  // namespace text

const std::string& generalText(std::size_t i);
