/*
 * Mirrors the game record in the panel's labels and slides the panel in and out. Each frame update
 * compares the cached level, bonus cap and score with the record, and reInfo rewrites the labels
 * and refreshes that cache only on a difference. isOn says which way the next toggle goes; isPause
 * blocks toggles from the start of a slide until clearPause, invoked by name, lifts it.
 */
#include "table/screens/LevelInfoPanel.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/GeneralText.h"

using platform::GameObject;

namespace {

void say(GameObject* label, const std::string& s) {
    if (!label) return;
    if (auto t = label->get<platform::Text>()) t->text = s;
}

int levelIndex() {
    auto& b = GameRecord::get();
    // The level number indexes the tables directly, so a number past the last entry reads the last
    // entry instead of running off the end.
    return std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.maxBonus.size()) - 1);
}

}  // namespace

void LevelInfoPanel::start() {
    isPause = true;
    platform::invoke(*this, "clearPause", 1.0f);
}

void LevelInfoPanel::update() {
    auto& b = GameRecord::get();
    if (numLevel != b.game.numLevel || maxBonus != b.levels.maxBonus[levelIndex()] || priceBall != b.game.myScore)
        reInfo();
}

void LevelInfoPanel::reInfo() {
    auto& b = GameRecord::get();
    int level = levelIndex();
    say(levelText,
        generalText(text::Level) + std::to_string(b.game.numLevel) + "/" + std::to_string(b.tuning.maxNumLevel));
    say(levelInfo, generalText(text::LevelInformation));
    say(bonusTypeText, generalText(text::BonusType) + (b.levels.gameType[level] == levelTables::bonusTarget
                                                           ? generalText(text::Target)
                                                           : generalText(text::Double)));
    say(priceBallObj, generalText(text::MyScore) + std::to_string(b.game.myScore));
    numLevel = b.game.numLevel;
    maxBonus = b.levels.maxBonus[level];
    priceBall = b.game.myScore;
    const std::string none;
    say(difficulty, generalText(text::Difficulty) + (b.settings.isDiff == 0   ? generalText(text::Easy)
                                       : b.settings.isDiff == 1 ? generalText(text::Normal)
                                       : b.settings.isDiff == 2 ? generalText(text::Hard)
                                                       : none));
}

void LevelInfoPanel::slideOut() {
    isOn = false;
    isPause = true;
    // The panel leaves to the left and is then parked at +1000, so the next showOn brings it in
    // from the right. The 0.8 s wait starts only when the 0.6 s slide ends, which keeps isPause
    // set for 1.4 s.
    platform::tween::moveLocalX(*gameObject, -1000, 0.6f, platform::Ease::OutCubic, 0, [this] {
        gameObject->setLocalPosition(platform::Vec3{1000, 0, 0});
        platform::invoke(*this, "clearPause", 0.8f);
    });
}

void LevelInfoPanel::showOn() {
    auto& b = GameRecord::get();
    if (isPause || b.holds.onPause || b.level.numActiveBall <= 0 || b.game.numBlackBall <= 0) return;
    if (isOn) {
        slideOut();
        return;
    }
    isOn = true;
    isPause = true;
    platform::tween::moveLocalX(*gameObject, -2, 0.6f, platform::Ease::OutCubic, 0,
                                [this] { platform::invoke(*this, "clearPause", 0.8f); });
}

void LevelInfoPanel::showOff() {
    // Unlike showOn this never opens the panel, and a request during a slide is dropped, not
    // remembered.
    if (isOn && !isPause) slideOut();
}

void LevelInfoPanel::clearPause() { isPause = false; }
