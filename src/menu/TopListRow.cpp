/*
 * Turns taps and drags on a list row into messages to the object in localrating, and colours the
 * row on request.
 */
#include "menu/TopListRow.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Widgets.h"

void TopListRow::start() { bindButton(); }

void TopListRow::bindButton() {
    if (!gameObject) return;
    button = gameObject->get<platform::Button>();
    if (button) button->onClick = [this] { setStatistic(); };
}

void TopListRow::setNumber(int v) {
    myNumber = v;
    // Binding again here ties the click to this copy, even if its start has not run yet.
    bindButton();
}

void TopListRow::setStatistic() {
    if (!localrating) return;
    if (watchesGame)
        localrating->send("watchRow", myNumber);
    else
        localrating->send("showLineChart", myNumber);
}

void TopListRow::colour(platform::Color c) {
    if (!gameObject) return;
    if (auto img = gameObject->get<platform::Image>()) img->color = c;
}

void TopListRow::setWhite() {
    colour(kWhite);
    contAnim = 0;
}

void TopListRow::setBlack() { colour(kBlack); }

void TopListRow::onBeginDrag(platform::Vec2 pos) { dragStart_ = pos; }

void TopListRow::onEndDrag(platform::Vec2 pos) {
    float dy = pos.y - dragStart_.y;
    // Rounds to whole rows: 100 pixels give 2.5 and so 3 rows, while less than 20 pixels give 0
    // and send nothing.
    int rows = static_cast<int>(std::lround(dy / kRowDragPixels));
    // Screen y grows upwards: pushing the list up brings later rows in.
    if (rows != 0 && localrating) localrating->send("scrollRows", rows);
}
