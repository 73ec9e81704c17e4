/*
 * Shows the world top, overall or for one day, and starts watching a game picked from it.
 * showTable asks worldRating for the table; update then compares version numbers each frame and
 * lets refresh rebuild the window when the data has changed. A tap on a row comes back as
 * watchRow, which starts a fetch in watchedGame, and followWatch tracks it every frame until it
 * loads, fails or the window leaves.
 */
#include "menu/WorldTopList.h"

#include <algorithm>

#include "game/GameRecord.h"
#include "game/GeneralText.h"
#include "game/ScoreText.h"
#include "game/TextTables.h"
#include "game/WatchedGame.h"
#include "game/WorldRating.h"
#include "menu/TopListRow.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

using platform::setText;
using platform::show;

namespace {

std::string line(textTables::ratingText::Line l) { return textTables::rating(l, GameRecord::get().settings.isLang); }

}  // namespace

// An empty day stands for the overall table; the title, the fetch and the number of visible rows
// all go by it.
void WorldTopList::showWorldTop() { showTable({}); }

void WorldTopList::showTable(const std::string& day) {
    // A game still being fetched from the previous table must not open over the new one.
    watchedGame::cancel();
    show(watchStatus, false);
    day_ = day;
    worldRating::fetchTop(GameRecord::get().settings.isDiff, day_);
    shownVersion_ = -1;
    refresh();
}

void WorldTopList::update() {
    // Rebuilding destroys and recreates the rows, so it is done only for a new version, not each
    // frame.
    if (worldRating::top().version != shownVersion_) refresh();
    followWatch();
}

void WorldTopList::refresh() {
    using namespace textTables;
    const auto& t = worldRating::top();
    shownVersion_ = t.version;
    // The value is added to a text index below, so it is held to the three difficulties: 5 would
    // count as 2.
    const int diff = std::clamp(t.difficulty, 0, 2);
    setText(title, line(day_.empty() ? ratingText::Title : ratingText::TodayTitle));
    setText(difficultyText, generalText(text::Difficulty) + generalText(text::Easy + static_cast<std::size_t>(diff)));

    if (rowList && gameObject) {
        std::vector<platform::GameObject*> old = rowList->children();
        for (auto c : old) gameObject->scene().destroy(c);
    }
    // Cleared even when no table is loaded, so a scroll in that state finds no destroyed rows.
    rows_.clear();
    firstRow_ = 0;

    const bool loaded = t.state == worldRating::Top::Loaded;
    const auto& entries = t.list.entries;
    if (!loaded || entries.empty()) {
        const auto why = t.state == worldRating::Top::Loaded  ? ratingText::Empty
                         : t.state == worldRating::Top::Failed ? ratingText::Failed
                                                              : ratingText::Loading;
        setText(statusText, line(why));
    }
    show(statusText, !loaded || entries.empty());

    const auto& player = t.list.player;
    // The text is set below in either case, but the line shows only beside a filled table;
    // otherwise the status text speaks alone.
    show(ownPlace, loaded && !entries.empty());
    if (player)
        setText(ownPlace, line(ratingText::OwnPlace) + std::to_string(player->rank) + "  (" +
                              scoreText(static_cast<int>(std::min<long long>(player->score, 1 << 30))) + ")");
    else
        setText(ownPlace, line(ratingText::NoOwnPlace));

    if (!loaded || !rowTemplate || !rowList || !gameObject) return;
    for (const auto& e : entries) {
        auto& row = gameObject->scene().instantiate(*rowTemplate, rowList);
        row.setActive(true);
        setText(row.findChild("worldRank"), std::to_string(e.rank) + ".");
        setText(row.findChild("worldName"), e.name);
        // The score is a long long and is capped before the cast to int: 3000000000 is shown as
        // 1073741824 rather than overflowing.
        setText(row.findChild("worldScore"), scoreText(static_cast<int>(std::min<long long>(e.score, 1 << 30))));
        // The player's own best stands out, as the newest game does in the local list.
        const bool own = player && player->rank == e.rank && player->score == e.score &&
                         e.name == worldRating::nameToSend();
        // Points the copied row at this object, so that its taps and drags arrive at watchRow and
        // scrollRows here.
        if (auto r = row.get<TopListRow>()) r->localrating = gameObject;
        row.send(own ? "setWhite" : "setBlack");
        // Every entry gets a row, so the number is also the entry's index: the third row sends 2
        // and watchRow reads entries[2].
        row.send("setNumber", static_cast<int>(rows_.size()));
        rows_.push_back(&row);
    }
    layoutRows();
}

void WorldTopList::layoutRows() {
    if (!rowTemplate) return;
    auto base = rowTemplate->localPosition();
    for (size_t i = 0; i < rows_.size(); ++i) {
        int k = static_cast<int>(i) - firstRow_;
        rows_[i]->setLocalPosition(platform::Vec3{base.x, base.y - static_cast<float>(k) * rowSpacing, base.z});
        rows_[i]->setActive(k >= 0 && k < visibleRows());
    }
}

// Layout and scroll limit must use the same count, or the last rows could not be reached.
int WorldTopList::visibleRows() const { return day_.empty() ? kVisibleRows : kVisibleRowsToday; }

void WorldTopList::scrollRows(int rows) {
    int maxFirst = std::max(0, static_cast<int>(rows_.size()) - visibleRows());
    firstRow_ = std::clamp(firstRow_ + rows, 0, maxFirst);
    layoutRows();
}

// ---- Watching a row's game -------------------------------------------------

void WorldTopList::watchRow(int entry) {
    const auto& t = worldRating::top();
    // The table may have been replaced since the row was built, so state and index are checked
    // again at the tap.
    if (t.state != worldRating::Top::Loaded || entry < 0 || entry >= static_cast<int>(t.list.entries.size())) return;
    if (watchedGame::fetchState() == watchedGame::Fetch::Loading) return;  // one at a time
    const auto& e = t.list.entries[static_cast<size_t>(entry)];
    watchedGame::fetch(e.id, e.name, day_);
    // Shows the fetching text at once instead of a frame later.
    followWatch();
}

// Runs every frame and does nothing while no game is asked for. The status text and the own place
// line take turns: one is hidden while the other shows.
void WorldTopList::followWatch() {
    using watchedGame::Fetch;
    const Fetch f = watchedGame::fetchState();
    if (f == Fetch::None) return;
    // The window went away (back, another window): so does the game it asked for.
    if (!gameObject || gameObject->localPosition().x != 0) {
        watchedGame::cancel();
        show(watchStatus, false);
        show(ownPlace, worldRating::top().state == worldRating::Top::Loaded && !worldRating::top().list.entries.empty());
        return;
    }
    const int lang = GameRecord::get().settings.isLang;
    if (f == Fetch::Loaded) {
        setText(watchStatus, textTables::watch(textTables::watchText::Fetching, lang));
        watchedGame::begin();
        return;
    }
    // Loaded and None have been dealt with above, so a state other than Loading here means the
    // fetch failed and its reason is shown.
    setText(watchStatus, textTables::watch(f == Fetch::Loading ? textTables::watchText::Fetching : watchedGame::failure(), lang));
    show(watchStatus, true);
    show(ownPlace, false);
}
