/*
 * Keeps the menu's top list and saved game in step with their files and shows the list as
 * scrollable rows. Raw lines sit in arrayData; listParsing splits them into parallel arrays, and
 * showLocalTop and layoutRows turn those into placed rows. Code that changes arrayData therefore
 * has to reach listParsing, or the screen and the arrays keep the old list. GameRecord carries
 * what other code shares with this one: the pending result, the saved game's state, the best score
 * and the entry threshold.
 */
#include "menu/MenuZones.h"
#include "menu/TopList.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "game/GeneralText.h"
#include "game/SettingsFile.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/SavedGame.h"
#include "game/ScoreText.h"
#include "game/TopListFile.h"
#include "game/WorldRating.h"

using platform::setText;

namespace files = platform::files;
namespace fmt = platform::format;

namespace {

using platform::format::split;

}  // namespace

// The methods that work on a file call this again when their path is still empty, so they also
// work when a message reaches them before start has run.
void TopList::buildPaths() {
    auto& b = GameRecord::get();
    fileRecord = files::path(b.names.fileRecord);
    fileCont = files::path(b.names.fileCont);
    fileVar = files::path(b.names.fileVar);
}

void TopList::start() {
    buildPaths();
    loadVar();
    platform::invoke(*this, "loadListRecord", 0.5f);
    platform::invoke(*this, "loadContinue", 0.8f);
}

// ---- Settings --------------------------------------------------------------

void TopList::loadVar() {
    if (mainMenu) mainMenu->send("reloadSettings");
}

void TopList::saveVar() {
    if (fileVar.empty()) buildPaths();
    settingsFile::writeSettings(fileVar);
}

// The settings are written before the quit is even scheduled, so the half second's delay falls
// after the save.
void TopList::saveVarQuit() {
    saveVar();
    platform::invoke(*this, "setQuit", 0.5f);
}

void TopList::setQuit() { platform::engine().app.quit(); }

// ---- Top list --------------------------------------------------------------


std::string TopList::botLine() { return topListFile::botLine(GameRecord::get()); }

// A failed write is logged and reported to the caller, but arrayData keeps its change, so the
// screen can be ahead of the file.
bool TopList::writeRecordFile(const std::vector<std::string>& lines) {
    if (topListFile::write(fileRecord, lines)) return true;
    platform::log::info("record file not written");
    return false;
}

// Has three outcomes: a missing file is created with the bot's line alone, an unreadable one gives
// an empty list and sets recordUnreadable_, and a readable one replaces arrayData and then takes
// in a pending result. It can run again at any time, since each path sets the flag and the list
// anew.
void TopList::loadListRecord() {
    auto& b = GameRecord::get();
    if (fileRecord.empty()) buildPaths();
    if (!files::exists(fileRecord)) {
        platform::log::info("create new recordfile");
        std::string bot = botLine();
        topListFile::write(fileRecord, {bot});
        arrayData.clear();
        arrayData.push_back(bot);
        recordUnreadable_ = false;
        listParsing();
        return;
    }

    auto contents = topListFile::read(fileRecord);
    arrayData.clear();
    if (!contents) {
        // Too large or unreadable: keep the player's file untouched and show
        // an empty list; a pending result waits for a visit that can read it.
        platform::log::info("record file unreadable, left as it is");
        recordUnreadable_ = true;
        listParsing();
        return;
    }
    recordUnreadable_ = false;
    arrayData = std::move(contents->lines);
    if (contents->skipped > 0)
        platform::log::info("record file: skipped " + std::to_string(contents->skipped) + " bad lines");
    // Nothing usable: start from the bot's line, as a new list would.
    if (arrayData.empty()) arrayData.push_back(botLine());

    if (b.run.onSaveTop == "onsave") {
        // The flag is turned before the result is added, so a second load in the same visit cannot
        // add the same game twice.
        b.run.onSaveTop = "onload";
        if (topListFile::takes(arrayData, b)) {
            newRecord();
            return;
        }
        // Below the entry threshold: a full list keeps it out and stays as it is.
        platform::log::info("record below the top list, not added");
    }
    // Without a new result no line counts as the newest, so marks left in the file from an earlier
    // game are dropped from the list in memory.
    clearNewPoint();
    listParsing();
}

void TopList::listParsing() {
    auto& b = GameRecord::get();
    arrayName.clear();
    arrayScore.clear();
    arrayDate.clear();
    arrayStat.clear();
    arrayCheck.clear();
    for (auto& l : arrayData) {
        auto r = topListFile::parse(l);
        if (!r) continue;
        arrayName.push_back(r->name());
        arrayScore.push_back(r->score);
        arrayDate.push_back(r->date());
        arrayStat.push_back(r->stat);
        arrayCheck.push_back(r->marked);
    }
    // With no line at all the chart's top bars are the bot's.
    b.top.levelStatTop = arrayStat.empty() ? b.top.levelStatTopFirst : arrayStat.front();
    // The rows are built only once the arrays are full, as showLocalTop reads name, score and mark
    // under one index.
    showLocalTop();
    b.top.score20 = topListFile::entryThreshold(arrayScore, b.tuning.maxTopListLines);
}

// Old marks go before the new line is appended; clearing afterwards would wipe the new line's mark
// too. The list is then ranked as a whole and written, and the rows are rebuilt half a second
// later by the delayed listParsing. Until then the arrays still describe the list without this
// game.
void TopList::newRecord() {
    clearNewPoint();
    auto line = topListFile::newLine(GameRecord::get(), worldRating::playerName());
    if (!line) {
        // Refused: the list stays as it is.
        listParsing();
        return;
    }
    arrayData.push_back(*line);
    arrayData = topListFile::ranked(arrayData);
    if (recordUnreadable_ || !files::exists(fileRecord)) return;
    // A finished game's trace: a test counts these against the file's lines.
    if (writeRecordFile(arrayData)) platform::log::info("record added: " + std::to_string(arrayData.size()) + " lines");
    platform::invoke(*this, "listParsing", 0.5f);
}

// Works on memory only; the file changes when a caller writes arrayData.
void TopList::clearNewPoint() {
    for (auto& l : arrayData) l = topListFile::clearMark(l);
}

void TopList::showLocalTop() {
    auto& b = GameRecord::get();
    // The best record is the player's, not the bot's, and this relies on the list being in rank
    // order. With the bot first at 900 and a player next at 700 it is 700; with the bot alone it
    // is 0.
    if (!arrayScore.empty() && arrayName[0] != b.names.nameBotPlayer) b.top.bestRecord = arrayScore[0];
    else if (arrayScore.size() > 1) b.top.bestRecord = arrayScore[1];
    else b.top.bestRecord = 0;

    if (scoreScrollList) {
        // The children are copied first because the loop destroys them. The template may sit in
        // the same container and must survive, as every new row is copied from it.
        std::vector<platform::GameObject*> old = scoreScrollList->children();
        for (auto c : old)
            if (c != scoreEntryPanel) gameObject->scene().destroy(c);
    }
    // These pointers refer to the rows just destroyed, so they have to go before layoutRows runs.
    rows_.clear();
    firstRow_ = 0;

    int counter = 0;
    for (size_t j = 0; j < arrayName.size(); ++j) {
        if (arrayName[j] == b.names.nameBotPlayer) continue;
        // Counts past the row limit and even without a template, because the empty text below
        // depends on whether any player's line exists, not on rows built.
        ++counter;
        if (!scoreEntryPanel || !scoreScrollList || counter > kMaxRows) continue;
        auto& row = gameObject->scene().instantiate(*scoreEntryPanel, scoreScrollList);
        row.setActive(true);
        // The row gets its index in the full arrays, while its label shows the place among
        // players. In the order player, bot, player, the last row sends 2 for its chart but reads
        // "2." as second player; the first sends 0 and reads "1.".
        row.send("setNumber", static_cast<int>(j));
        setText(row.findChild("playerName"), arrayName[j]);
        setText(row.findChild("playerScore"), scoreText(arrayScore[j]));
        setText(row.findChild("ListNumber"), std::to_string(counter) + ".");
        float speed = 0;
        if (arrayCheck[j]) {
            row.send("setWhite");
            speed = 1;
        } else {
            row.send("setBlack");
        }
        // The graph icon moves only on the newest record.
        if (auto graph = row.findChild("myGraph"))
            if (auto anim = graph->get<platform::Animator>()) {
                anim->play("StrelkaGraph");
                anim->speed = speed;
            }
        rows_.push_back(&row);
    }
    layoutRows();
    if (emptyText) emptyText->setActive(counter == 0);
}

// Places rows relative to the first visible one. With firstRow_ at 3, row 3 takes the template's
// place, row 5 stands two spacings (152) lower, and row 13 gets k = 10 and is hidden.
void TopList::layoutRows() {
    if (!scoreEntryPanel) return;
    auto base = scoreEntryPanel->localPosition();
    for (size_t i = 0; i < rows_.size(); ++i) {
        int k = static_cast<int>(i) - firstRow_;
        rows_[i]->setLocalPosition(platform::Vec3{base.x, base.y - static_cast<float>(k) * rowSpacing, base.z});
        rows_[i]->setActive(k >= 0 && k < kVisibleRows);
    }
}

void TopList::scrollRows(int rows) {
    // With 25 rows the last allowed first row is 15, so a scroll of 5 from row 12 stops at 15. A
    // list that fits the window gives 0 and does not move.
    int maxFirst = std::max(0, static_cast<int>(rows_.size()) - kVisibleRows);
    firstRow_ = std::clamp(firstRow_ + rows, 0, maxFirst);
    layoutRows();
}

void TopList::showLineChart(int line) {
    // The number comes from a row by message, so it is checked against the current arrays before
    // use.
    if (line < 0 || static_cast<size_t>(line) >= arrayStat.size()) return;
    auto n = static_cast<size_t>(line);
    std::string date = arrayDate[n];
    if (GameRecord::get().settings.isLang != 0) {
        // Only a date of exactly three parts is reordered; anything else is shown as stored.
        auto p = split(date, '/');
        if (p.size() == 3) date = p[1] + "/" + p[0] + "/" + p[2];  // day/month/year
    }
    setText(myDataText, generalText(text::Date) + date);
    if (mainMenu) mainMenu->send("selectZone", menuZone::kLineChart);
    if (myStatistic) myStatistic->send("showMenuStatistic", std::vector<int>(arrayStat[n].begin(), arrayStat[n].end()));
}

void TopList::resetAllRatings() {
    // The player asked to erase the list, so even an unreadable file gives way.
    if (fileRecord.empty()) buildPaths();
    std::string bot = botLine();
    arrayData.clear();
    topListFile::write(fileRecord, {bot});
    // With a fresh file in place, later results may be written again.
    recordUnreadable_ = false;
    arrayData.push_back(bot);
    clearNewPoint();
    listParsing();
}

// Cuts the list to its first four lines, the bot's line included: when it is among them, three
// players' rows remain. A shorter list is left alone.
void TopList::resetAllRatingsW3() {
    if (recordUnreadable_) {
        platform::log::info("record file unreadable, not reset");
        return;
    }
    if (arrayData.size() < 4) return;
    arrayData.resize(4);
    if (files::exists(fileRecord)) writeRecordFile(arrayData);
    clearNewPoint();
    listParsing();
}

// ---- Saved game ------------------------------------------------------------

void TopList::loadContinue() {
    // Without a game in progress, the file decides: the checks run left to right, so a line that
    // says there is no saved game is not decoded into the record. With one in progress that is not
    // won, its snapshot goes to the file instead.
    auto& b = GameRecord::get();
    if (fileCont.empty()) buildPaths();
    if (!b.game.onContinue) {
        if (files::exists(fileCont)) {
            auto line = savedGame::readLine(fileCont);
            b.game.onContinue = line && !savedGame::isNoSavedGame(*line) && parseContinue(*line);
        } else {
            savedGame::clear(fileCont);
            b.game.onContinue = false;
        }
    } else if (!b.game.onWin) {
        onSaveCont();
    }
    // Sent last, so the menu reads onContinue after it has been settled.
    if (mainMenu) mainMenu->send("continueButtonState");
}

bool TopList::parseContinue(std::string line) { return savedGame::decode(line, GameRecord::get()); }

void TopList::onSaveCont() {
    platform::log::info("записываем новое состояние");
    // Encoding comes before any file access, so a missing snapshot leaves the earlier saved game
    // as it was.
    auto line = savedGame::encode(GameRecord::get().snapshot);
    if (!line) {
        platform::log::info("saved game: no snapshot to write");
        return;
    }
    if (fileCont.empty()) buildPaths();
    if (files::exists(fileCont)) savedGame::write(fileCont, *line);
}

void TopList::resetSave() {
    if (fileCont.empty()) buildPaths();
    savedGame::clear(fileCont);
}
