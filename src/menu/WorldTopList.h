#pragma once
// The world top window behind the rating menu's "Global Rating": the world
// rating's best 20 of the player's difficulty and the player's own place,
// drawn as the local top list is (rows of place, name and score; a drag
// scrolls them). The list comes from game/WorldRating in the background;
// the window shows "Loading..." until it is in, then the rows, or why
// there are none (no connection, no results yet). It never waits for it.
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

    float rowSpacing = 58;
    static constexpr int kVisibleRows = 9;

    // Asks for the list of the player's difficulty and shows what there is.
    void showWorldTop();
    void update();
    void scrollRows(int rows);

    static constexpr auto operations = platform::ops(
        "showWorldTop", &WorldTopList::showWorldTop,
        "scrollRows", &WorldTopList::scrollRows);

private:
    void refresh();
    void layoutRows();

    int shownVersion_ = -1;
    std::vector<platform::GameObject*> rows_;
    int firstRow_ = 0;
};
