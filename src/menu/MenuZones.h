#pragma once
// The menu's fourteen window slots, by the index the menu selects them with.
namespace menuZone {

enum : int {
    kLoading = 0,
    kMain = 1,
    kExit = 2,
    kSettings = 3,
    kLanguage = 4,
    kResetRating = 5,
    kDifficulty = 6,
    kLineChart = 7,
    kLocalRating = 8,
    kRatingMenu = 9,
    kRateSend = 10,
    kHelp = 11,
    kWorldRating = 12,  // the world top; empty (selecting it only slides the window out) without a rating host
    kSelectGame = 13,
};

}  // namespace menuZone
