/*
 * Makes a tap on the entry send its `myNumber` as "setStat", and a vertical drag send a signed row
 * count as "scrollRows". Both messages go to `localrating` and are dropped when it is null.
 */
#include "persist/ScoreEntryLocal.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Widgets.h"

void ScoreEntryLocal::start() { bindButton(); }

void ScoreEntryLocal::bindButton() {
    if (!gameObject) return;
    button = gameObject->get<platform::Button>();
    if (button) button->onClick = [this] { setStatistic(); };
}

void ScoreEntryLocal::setNumber(int v) {
    myNumber = v;
    bindButton();
}

void ScoreEntryLocal::setStatistic() {
    if (localrating) localrating->send("setStat", myNumber);
}

void ScoreEntryLocal::colour(platform::Color c) {
    if (!gameObject) return;
    if (auto img = gameObject->get<platform::Image>()) img->color = c;
}

void ScoreEntryLocal::setWhite() {
    colour(kWhite);
    contAnim = 0;
}

void ScoreEntryLocal::setBlack() { colour(kBlack); }

void ScoreEntryLocal::onBeginDrag(platform::Vec2 pos) { dragStart_ = pos; }

void ScoreEntryLocal::onEndDrag(platform::Vec2 pos) {
    float dy = pos.y - dragStart_.y;
    // Rounds to the nearest whole row, halves away from zero, so small jitter during a tap gives 0
    // and doesn't scroll.
    int rows = static_cast<int>(std::lround(dy / kRowDragPixels));
    // Screen y grows upwards: pushing the list up brings later rows in.
    if (rows != 0 && localrating) localrating->send("scrollRows", rows);
}
