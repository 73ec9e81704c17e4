/*
 * Keeps the tabs, the rule line and the play button in step with the table that WorldTopList
 * shows. The list's day decides which tab is chosen: showAllTime() and showToday() set it, and
 * update() compares it, and the version of the daily seed, with what was last drawn. On a
 * difference it calls refresh(), so a table switched elsewhere or a newly arrived seed reaches the
 * buttons too.
 */
#include "menu/DailyTable.h"

#include "game/DealtSeeds.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "menu/MenuController.h"
#include "menu/WorldTopList.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

using platform::setText;
using platform::show;

namespace {

std::string line(textTables::ratingText::Line l) { return textTables::rating(l, GameRecord::get().settings.isLang); }

void mark(platform::GameObject* tab, const platform::PictureRef& look) {
    if (!tab) return;
    if (auto img = tab->get<platform::Image>()) img->picture = look;
}

}  // namespace

void DailyTable::start() { refresh(); }

void DailyTable::update() {
    auto list = gameObject ? gameObject->get<WorldTopList>() : nullptr;
    // The window opens on the all-time table ("Global Rating" asks for it afresh).
    const bool today = list && !list->day().empty();
    // shownDaily_ begins at -1 and refresh() sets it to the current version, so the texts and
    // pictures are not set again without a change.
    if (today != today_ || dealtSeeds::daily().version != shownDaily_) {
        today_ = today;
        refresh();
    }
}

void DailyTable::refresh() {
    using namespace textTables;
    shownDaily_ = dealtSeeds::daily().version;
    setText(allTimeTab, line(ratingText::TabAllTime));
    setText(todayTab, line(ratingText::TabToday));
    setText(ruleText, line(ratingText::TodayRule));
    setText(playButton, line(ratingText::PlayToday));
    mark(allTimeTab, today_ ? otherTab : chosenTab);
    mark(todayTab, today_ ? chosenTab : otherTab);
    show(ruleText, today_);
    show(playButton, today_);
    const auto& d = dealtSeeds::daily();
    // A seed dealt for difficulty 0 does not switch the button on while the settings say 2.
    const bool ready = d.state == dealtSeeds::Daily::Ready && d.difficulty == GameRecord::get().settings.isDiff;
    platform::setInteractable(playButton, ready);
}

void DailyTable::showAllTime() {
    if (auto list = gameObject ? gameObject->get<WorldTopList>() : nullptr) list->showTable({});
    update();
}

void DailyTable::showToday() {
    const int diff = GameRecord::get().settings.isDiff;
    dealtSeeds::fetchDaily(diff);
    if (auto list = gameObject ? gameObject->get<WorldTopList>() : nullptr) list->showTable(dealtSeeds::todayUtc());
    update();
}

void DailyTable::playToday() {
    if (menu) menu->startDailyGame();
}
