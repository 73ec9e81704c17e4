#pragma once
// One visible row of the local top list, copied from the row template by
// TopList. A tap on the row asks the record keeper for that line's chart
// (the world top's rows: to watch that game); a vertical drag on the rows
// scrolls the list.
#include "platform/Math.h"
#include "platform/Ops.h"

namespace platform {
class GameObject;
struct Button;
}  // namespace platform

struct TopListRow {
    platform::GameObject* gameObject = nullptr;
    int myNumber = 0;                             // line of its record in the full list, bot line included
    platform::GameObject* localrating = nullptr;  // carries TopList
    platform::Button* button = nullptr;
    int contAnim = 0;
    // A world top row: a tap watches that game instead of showing a chart.
    bool watchesGame = false;

    // The marked row (newest record) and the others, alpha 132 of 255.
    static constexpr platform::Color kWhite{30, 110, 45, 132};  // gold and dim ink on it read at 4.5:1
    static constexpr platform::Color kBlack{0, 0, 0, 132};
    // Vertical travel of a drag (screen pixels) per row scrolled.
    static constexpr float kRowDragPixels = 40;

    void start();
    void setNumber(int v);
    void setStatistic();
    void setWhite();
    void setBlack();

    void onBeginDrag(platform::Vec2 pos);
    void onEndDrag(platform::Vec2 pos);

    static constexpr auto operations = platform::ops(
        "setNumber", &TopListRow::setNumber,
        "setStatistic", &TopListRow::setStatistic,
        "setWhite", &TopListRow::setWhite,
        "setBlack", &TopListRow::setBlack);

private:
    // A copied row still holds the template's button and click action.
    void bindButton();
    void colour(platform::Color c);
    platform::Vec2 dragStart_{};
};
