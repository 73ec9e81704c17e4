#pragma once
// The world top window's two tables: "All time" and "Today" side by side as
// tabs over the rows. Today shows the day's daily table (WorldTopList with
// today's UTC date), the line that only the first game of the day counts,
// and "Play today's table", which starts a new game on the day's seed of the
// player's difficulty once the server has dealt it (game/DealtSeeds). The
// seed is asked for when Today opens; until it is in the button stays off.
#include "platform/Picture.h"

namespace platform {
class GameObject;
}

struct MenuController;

struct DailyTable {
    platform::GameObject* gameObject = nullptr;  // the world top window, with its WorldTopList

    platform::GameObject* allTimeTab = nullptr;
    platform::GameObject* todayTab = nullptr;
    platform::GameObject* ruleText = nullptr;
    platform::GameObject* playButton = nullptr;
    MenuController* menu = nullptr;
    platform::PictureRef chosenTab;  // the table on show
    platform::PictureRef otherTab;

    void start();
    void update();
    void showAllTime();
    void showToday();
    void playToday();

private:
    void refresh();
    bool today_ = false;
    int shownDaily_ = -1;
};
