/*
 * Keeps an information panel in step with Balance and slides it in and out. update compares the
 * values last shown with the current ones and rewrites the labels only when one differs. isOn
 * tells whether the panel is out, and isPause blocks showOn and showOff during a slide and for a
 * while after it.
 */
#include "stats/MyInfo.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "state/Balance.h"
#include "state/GeneralText.h"

using platform::GameObject;

namespace {

void say(GameObject* label, const std::string& s) {
    if (!label) return;
    if (auto t = label->get<platform::Text>()) t->text = s;
}

int levelIndex() {
    auto& b = Balance::get();
    // Bounds the level to the bonus list: with 10 entries, level 12 reads entry 9 and level -1
    // reads entry 0.
    return std::clamp(b.numLevel, 0, static_cast<int>(b.maxBonus.size()) - 1);
}

}  // namespace

void MyInfo::start() {
    isPause = true;
    platform::invoke(*this, "clrPause", 1.0f);
}

void MyInfo::update() {
    auto& b = Balance::get();
    if (numLevel != b.numLevel || maxBonus != b.maxBonus[levelIndex()] || priceBall != b.myScore) reInfo();
}

void MyInfo::reInfo() {
    auto& b = Balance::get();
    int level = levelIndex();
    say(levelText, generalText(0) + std::to_string(b.numLevel) + "/" + std::to_string(b.maxNumLevel));
    say(levelInfo, generalText(18));
    say(bonusTypeText, generalText(1) + (b.gameType[level] == 2 ? generalText(14) : generalText(13)));
    say(priceBallObj, generalText(4) + std::to_string(b.myScore));
    // Remembers the raw level, not the bounded one, because update compares it with the raw value;
    // otherwise an out-of-range level would redraw on each update.
    numLevel = b.numLevel;
    maxBonus = b.maxBonus[level];
    priceBall = b.myScore;
    const std::string none;
    say(difficulty, generalText(30) + (b.isDiff == 0   ? generalText(31)
                                       : b.isDiff == 1 ? generalText(32)
                                       : b.isDiff == 2 ? generalText(33)
                                                       : none));
}

void MyInfo::slideOut() {
    isOn = false;
    isPause = true;
    platform::tween::moveLocalX(*gameObject, -1000, 0.6f, platform::Ease::OutCubic, 0, [this] {
        // Having left at -1000, the panel jumps to 1000 so that the next showOn brings it in from
        // the other side. Input stays blocked for 0.6 + 0.8 = 1.4 seconds in all.
        gameObject->setLocalPosition(platform::Vec3{1000, 0, 0});
        platform::invoke(*this, "clrPause", 0.8f);
    });
}

void MyInfo::showOn() {
    auto& b = Balance::get();
    if (isPause || b.onPause || b.numActiveBall <= 0 || b.numBlackBall <= 0) return;
    // A second call while the panel is out closes it, so showOn works as a toggle.
    if (isOn) {
        slideOut();
        return;
    }
    isOn = true;
    isPause = true;
    platform::tween::moveLocalX(*gameObject, -2, 0.6f, platform::Ease::OutCubic, 0,
                                [this] { platform::invoke(*this, "clrPause", 0.8f); });
}

void MyInfo::showOff() {
    if (isOn && !isPause) slideOut();
}

void MyInfo::clrPause() { isPause = false; }
