#pragma once
// The world top window behind the rating menu's "Global Rating": the world
// rating's best 20 of the player's difficulty and the player's own place, of
// all time or of today's daily table (the tabs are DailyTable's),
// drawn as the local top list is (rows of place, name and score; a drag
// scrolls them). The list comes from game/WorldRating in the background;
// the window shows "Loading..." until it is in, then the rows, or why
// there are none (no connection, no results yet). It never waits for it.
// A tap on a row fetches that game (game/WatchedGame) and, once it is in,
// plays it back on the table; the line under the rows says how it goes.
#include <string>
#include <vector>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct WorldTopList {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* title = nullptr;
    platform::GameObject* difficultyText = nullptr;
    platform::GameObject* statusText = nullptr;  // loading, failed, empty
    platform::GameObject* ownPlace = nullptr;
    platform::GameObject* rowTemplate = nullptr;  // inactive; children worldRank, worldName, worldScore
    platform::GameObject* rowList = nullptr;      // holds the copies
    platform::GameObject* watchStatus = nullptr;  // while a tapped game comes, or why it did not

    float rowSpacing = 58;
    static constexpr int kVisibleRows = 9;
    // Today's table leaves room under its rows for its rule and its button.
    static constexpr int kVisibleRowsToday = 6;

    // Asks for the all-time list of the player's difficulty and shows what there is.
    void showWorldTop();
    // The same for a day's daily table ("YYYY-MM-DD"), or all time for "".
    void showTable(const std::string& day);
    const std::string& day() const { return day_; }
    void update();
    void scrollRows(int rows);
    // A tap on the row of this entry (0 the first).
    void watchRow(int entry);

    static constexpr auto operations = platform::ops(
        "showWorldTop", &WorldTopList::showWorldTop,
        "scrollRows", &WorldTopList::scrollRows,
        "watchRow", &WorldTopList::watchRow);

private:
    void refresh();
    int visibleRows() const;
    void layoutRows();
    void followWatch();

    int shownVersion_ = -1;
    std::string day_;  // empty: the all-time table
    std::vector<platform::GameObject*> rows_;
    int firstRow_ = 0;
};
