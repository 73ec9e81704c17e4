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
#include "game/ScoreText.h"

using platform::setText;

namespace files = platform::files;
namespace fmt = platform::format;

namespace {

constexpr int kRecordFields = 14;
constexpr int kSaveFields = 50;
// A saved game is one line of about 300 bytes; anything far larger is not ours.
constexpr size_t kSaveMaxBytes = 64 * 1024;

using platform::format::split;

struct RecordLine {
    std::vector<std::string> fields;
    int score = 0;
    std::array<int, 11> stat{};
    bool marked = false;
};

// A line of the top list: 14 fields, integers in 0 and 3 to 13. Extra fields are ignored.
std::optional<RecordLine> parseRecord(const std::string& line) {
    RecordLine r;
    r.fields = split(line, '&');
    if (r.fields.size() < kRecordFields) return std::nullopt;
    auto score = fmt::parseInt(r.fields[0]);
    if (!score) return std::nullopt;
    r.score = *score;
    for (int i = 3; i <= 12; ++i) {
        auto v = fmt::parseInt(r.fields[static_cast<size_t>(i)]);
        if (!v) return std::nullopt;
        r.stat[static_cast<size_t>(i - 2)] = *v;
    }
    auto mark = fmt::parseInt(r.fields[13]);
    if (!mark) return std::nullopt;
    r.marked = *mark == 1;
    return r;
}

std::string joinFields(const std::vector<std::string>& f, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i <= to && i < f.size(); ++i) {
        if (i > from) out += '&';
        out += f[i];
    }
    return out;
}

}  // namespace

void TopList::buildPaths() {
    auto& b = GameRecord::get();
    fileRecord = files::path(b.fileRecord);
    fileCont = files::path(b.fileCont);
    fileVar = files::path(b.fileVar);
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

void TopList::saveVarQuit() {
    saveVar();
    platform::invoke(*this, "setQuit", 0.5f);
}

void TopList::setQuit() { platform::engine().app.quit(); }

// ---- Top list --------------------------------------------------------------


std::string TopList::botLine() {
    auto& b = GameRecord::get();
    int total = 0;
    std::string levels;
    for (int i = 1; i <= 10; ++i) {
        total += b.levelStatTopFirst[static_cast<size_t>(i)];
        levels += "&" + fmt::integer(b.levelStatTopFirst[static_cast<size_t>(i)]);
    }
    return fmt::integer(total) + "&" + b.nameBotPlayer + "&" + fmt::date(fmt::today()) + levels + "&0";
}

void TopList::writeRecordFile(const std::vector<std::string>& lines) {
    std::string text;
    for (auto& l : lines) {
        if (l.empty()) continue;
        text += l;
        text += '\n';
    }
    if (!files::writeText(fileRecord, text)) platform::log::info("record file not written");
}

void TopList::loadListRecord() {
    auto& b = GameRecord::get();
    if (fileRecord.empty()) buildPaths();
    if (!files::exists(fileRecord)) {
        platform::log::info("create new recordfile");
        std::string bot = botLine();
        files::writeText(fileRecord, bot + "\n");
        arrayData.clear();
        arrayData.push_back(bot);
        recordUnreadable_ = false;
        listParsing();
        return;
    }

    auto lines = files::readLines(fileRecord);
    arrayData.clear();
    if (!lines) {
        // Too large or unreadable: keep the player's file untouched and show
        // an empty list; a pending result waits for a visit that can read it.
        platform::log::info("record file unreadable, left as it is");
        recordUnreadable_ = true;
        listParsing();
        return;
    }
    recordUnreadable_ = false;
    int skipped = 0;
    for (auto& l : *lines) {
        if (parseRecord(l)) arrayData.push_back(l);
        else if (!fmt::trim(l).empty()) ++skipped;
    }
    if (skipped > 0) platform::log::info("record file: skipped " + std::to_string(skipped) + " bad lines");
    // Nothing usable: start from the bot's line, as a new list would.
    if (arrayData.empty()) arrayData.push_back(botLine());

    if (b.onSaveTop == "onsave") {
        newRecord();
        b.onSaveTop = "onload";
        return;
    }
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
        auto r = parseRecord(l);
        if (!r) continue;
        arrayName.push_back(r->fields[1]);
        arrayScore.push_back(r->score);
        arrayDate.push_back(r->fields[2]);
        arrayStat.push_back(r->stat);
        arrayCheck.push_back(r->marked);
    }
    // With no line at all the chart's top bars are the bot's.
    b.levelStatTop = arrayStat.empty() ? b.levelStatTopFirst : arrayStat.front();
    showLocalTop();
    size_t limit = static_cast<size_t>(std::max(0, b.maxTopListLines));
    b.score20 = arrayScore.size() > limit ? arrayScore[limit] : 0;
}

void TopList::newRecord() {
    auto& b = GameRecord::get();
    clearNewPoint();

    std::string name;
    for (char c : b.namePlayer)
        if (c != '&' && c != '#') name += c;
    const auto& stat = *b.levelStat;
    long long total = 0;
    std::string levels;
    for (size_t i = 1; i <= 10; ++i) {
        total += stat[i];
        levels += "&" + fmt::integer(stat[i]);
    }
    arrayData.push_back(fmt::integer(total) + "&" + name + "&" + fmt::date(fmt::today()) + levels + "&1");

    std::vector<std::pair<int, std::string>> pairs;
    for (auto& l : arrayData) {
        auto r = parseRecord(l);
        if (!r) continue;
        pairs.emplace_back(r->score, "&" + joinFields(r->fields, 1, 13));
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::reverse(pairs.begin(), pairs.end());
    arrayData.clear();
    for (auto& [key, rest] : pairs) arrayData.push_back(fmt::integer(key) + rest);

    if (recordUnreadable_ || !files::exists(fileRecord)) return;
    writeRecordFile(arrayData);
    platform::invoke(*this, "listParsing", 0.5f);
}

void TopList::clearNewPoint() {
    for (auto& l : arrayData) {
        auto f = split(l, '&');
        if (f.size() < kRecordFields) continue;  // listParsing skips it anyway
        l = joinFields(f, 0, 12) + "&0";
    }
}

void TopList::showLocalTop() {
    auto& b = GameRecord::get();
    if (!arrayScore.empty() && arrayName[0] != b.nameBotPlayer) b.bestRecord = arrayScore[0];
    else if (arrayScore.size() > 1) b.bestRecord = arrayScore[1];
    else b.bestRecord = 0;

    if (scoreScrollList) {
        std::vector<platform::GameObject*> old = scoreScrollList->children();
        for (auto c : old)
            if (c != scoreEntryPanel) gameObject->scene().destroy(c);
    }
    rows_.clear();
    firstRow_ = 0;

    int counter = 0;
    for (size_t j = 0; j < arrayName.size(); ++j) {
        if (arrayName[j] == b.nameBotPlayer) continue;
        ++counter;
        if (!scoreEntryPanel || !scoreScrollList || counter > kMaxRows) continue;
        auto& row = gameObject->scene().instantiate(*scoreEntryPanel, scoreScrollList);
        row.setActive(true);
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
    int maxFirst = std::max(0, static_cast<int>(rows_.size()) - kVisibleRows);
    firstRow_ = std::clamp(firstRow_ + rows, 0, maxFirst);
    layoutRows();
}

void TopList::showLineChart(int line) {
    if (line < 0 || static_cast<size_t>(line) >= arrayStat.size()) return;
    auto n = static_cast<size_t>(line);
    std::string date = arrayDate[n];
    if (GameRecord::get().isLang != 0) {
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
    files::writeText(fileRecord, bot + "\n");
    recordUnreadable_ = false;
    arrayData.push_back(bot);
    clearNewPoint();
    listParsing();
}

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
    auto& b = GameRecord::get();
    if (fileCont.empty()) buildPaths();
    if (!b.onContinue) {
        if (files::exists(fileCont)) {
            std::string line = "0";
            auto lines = files::readLines(fileCont, kSaveMaxBytes);
            if (!lines) platform::log::info("saved game unreadable");
            else if (!lines->empty()) line = lines->back();
            b.onContinue = fmt::trim(line) != "0" && parseContinue(line);
        } else {
            files::writeText(fileCont, "0\n");
            b.onContinue = false;
        }
    } else if (!b.onWin) {
        onSaveCont();
    }
    if (mainMenu) mainMenu->send("continueButtonState");
}

bool TopList::parseContinue(std::string line) {
    auto f = split(line, '&');
    if (f.size() < kSaveFields) {
        platform::log::info("saved game: bad line, no saved game");
        return false;
    }
    std::array<Vec2f, 7> pos{};
    std::vector<int> ints(16);
    std::vector<bool> bools(9);
    auto stat = std::make_shared<GameRecord::LevelScores>();
    bool ok = true;
    for (size_t i = 0; i < 7 && ok; ++i) {
        auto x = fmt::parseReal(f[i]);
        auto y = fmt::parseReal(f[7 + i]);
        ok = x && y;
        if (ok) pos[i] = {*x, *y};
    }
    for (size_t i = 0; i < 16 && ok; ++i) {
        auto v = fmt::parseInt(f[14 + i]);
        ok = v.has_value();
        if (ok) ints[i] = *v;
    }
    for (size_t i = 0; i < 9 && ok; ++i) {
        auto v = fmt::parseBool(f[30 + i]);
        ok = v.has_value();
        if (ok) bools[i] = *v;
    }
    for (size_t i = 0; i < stat->size() && ok; ++i) {
        auto v = fmt::parseInt(f[39 + i]);
        ok = v.has_value();
        if (ok) (*stat)[i] = std::max(0, *v);
    }
    if (!ok) {
        platform::log::info("saved game: bad line, no saved game");
        return false;
    }

    // Keep every restored value inside what the tables and the rules allow.
    auto& b = GameRecord::get();
    auto atLeast0 = [&](size_t i) { ints[i] = std::max(0, ints[i]); };
    atLeast0(0);                                      // numBlackBall
    ints[2] = std::clamp(ints[2], 1, b.maxNumLevel);  // numLevel
    ints[3] = std::max(1, ints[3]);                   // xBonus
    ints[4] = std::clamp(ints[4], 0, 6);              // numActiveBall
    atLeast0(5);
    atLeast0(6);
    ints[7] = std::clamp(ints[7], 0, 6);  // starPocket: pocket 1 to 6, 0 none
    ints[8] = std::clamp(ints[8], 0, 5);  // starCont: the star goes out at 5
    for (size_t i : {9u, 10u, 11u, 12u, 13u, 14u}) atLeast0(i);
    ints[15] = std::clamp(ints[15], 0, b.maxNumLevel);  // numNewRecord

    b.masInt = std::move(ints);
    b.masBool = std::move(bools);
    b.ballArrayPos = pos;
    b.levelStatSave = std::move(stat);
    b.contGame();
    return true;
}

void TopList::onSaveCont() {
    auto& b = GameRecord::get();
    platform::log::info("записываем новое состояние");
    if (b.masInt.size() != 16 || b.masBool.size() != 9 || !b.levelStatSave) {
        platform::log::info("saved game: no snapshot to write");
        return;
    }
    std::string line;
    for (auto& p : b.ballArrayPos) line += fmt::real(p.x) + "&";
    for (auto& p : b.ballArrayPos) line += fmt::real(p.y) + "&";
    for (int v : b.masInt) line += fmt::integer(v) + "&";
    for (bool v : b.masBool) line += fmt::boolean(v) + "&";
    const auto& stat = *b.levelStatSave;
    for (size_t i = 0; i < stat.size(); ++i) {
        if (i > 0) line += "&";
        line += fmt::integer(stat[i]);
    }
    if (fileCont.empty()) buildPaths();
    if (files::exists(fileCont)) files::writeText(fileCont, line + "\n");
}

void TopList::resetSave() {
    if (fileCont.empty()) buildPaths();
    files::writeText(fileCont, "0\n");
}
