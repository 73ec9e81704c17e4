#include "game/SavedGame.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/LevelTables.h"
#include "game/Limits.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace fmt = platform::format;
namespace files = platform::files;

namespace savedGame {
namespace {
// Three to start with and a spare at 1500 and 2500: a few more is already a hand-edited file.
constexpr int kMaxBlackBalls = 9;
}  // namespace

std::optional<std::string> encode(const GameRecord::Snapshot& s) {
    if (s.masInt.size() != kIntFields.size() || s.masBool.size() != kBoolFields.size() ||
        !s.levelStatSave)
        return std::nullopt;
    std::string line;
    for (auto& p : s.ballArrayPos) line += fmt::real(p.x) + "&";
    for (auto& p : s.ballArrayPos) line += fmt::real(p.y) + "&";
    for (int v : s.masInt) line += fmt::integer(v) + "&";
    for (bool v : s.masBool) line += fmt::boolean(v) + "&";
    const auto& stat = *s.levelStatSave;
    for (size_t i = 0; i < stat.size(); ++i) {
        if (i > 0) line += "&";
        line += fmt::integer(stat[i]);
    }
    return line;
}

bool decode(const std::string& line, GameRecord& b) {
    auto f = fmt::split(line, '&');
    // Exactly the fields the snapshot has: more is as foreign as fewer.
    if (f.size() != kFields) {
        platform::log::info("saved game: bad line, no saved game");
        return false;
    }
    std::array<Vec2f, 7> pos{};
    std::vector<int> ints(kIntFields.size());
    std::vector<bool> bools(kBoolFields.size());
    auto stat = std::make_shared<GameRecord::LevelScores>();
    const size_t intsAt = 14, boolsAt = intsAt + ints.size(), statAt = boolsAt + bools.size();
    bool ok = true;
    for (size_t i = 0; i < 7 && ok; ++i) {
        auto x = fmt::parseReal(f[i]);
        auto y = fmt::parseReal(f[7 + i]);
        ok = x && y;
        if (ok) pos[i] = {*x, *y};
    }
    for (size_t i = 0; i < ints.size() && ok; ++i) {
        auto v = fmt::parseInt(f[intsAt + i]);
        ok = v.has_value();
        if (ok) ints[i] = *v;
    }
    for (size_t i = 0; i < bools.size() && ok; ++i) {
        auto v = fmt::parseBool(f[boolsAt + i]);
        ok = v.has_value();
        if (ok) bools[i] = *v;
    }
    for (size_t i = 0; i < stat->size() && ok; ++i) {
        auto v = fmt::parseInt(f[statAt + i]);
        ok = v.has_value();
        if (ok) (*stat)[i] = limits::count(*v);
    }
    if (!ok) {
        platform::log::info("saved game: bad line, no saved game");
        return false;
    }

    // Keep every restored value inside what the tables and the rules allow,
    // and every count far enough from overflow for the game to go on adding
    // to it (a hand-edited numShoot of 2147483646 overflowed at the next shot).
    auto at = [&](IntField field) -> int& { return ints[intIndex(field)]; };
    auto clamp = [&](IntField field, int lo, int hi) { at(field) = std::clamp(at(field), lo, hi); };
    for (int& v : ints) v = limits::count(v);
    // Before a difficulty is chosen the record holds the initial table.
    const int maxXBonus = std::max(*std::max_element(b.levels.maxBonus.begin(), b.levels.maxBonus.end()),
                                   *std::max_element(levelTables::maxBonus.begin(), levelTables::maxBonus.end()));
    clamp(numBlackBall, 0, kMaxBlackBalls);
    clamp(numLevel, 1, b.tuning.maxNumLevel);
    clamp(xBonus, 1, std::max(1, maxXBonus));
    clamp(numActiveBall, 0, 6);
    clamp(numDoubleShoot, 0, 6);  // balls pocketed by one shot
    clamp(starPocket, 0, 6);      // pocket 1 to 6, 0 none
    clamp(starCont, 0, 5);        // the star goes out at 5
    clamp(numNewRecord, 0, b.tuning.maxNumLevel);

    b.snapshot.masInt = std::move(ints);
    b.snapshot.masBool = std::move(bools);
    b.snapshot.ballArrayPos = pos;
    b.snapshot.levelStatSave = std::move(stat);
    b.contGame();
    return true;
}

std::optional<std::string> readLine(const std::string& fullPath) {
    auto lines = files::readLines(fullPath, kMaxBytes);
    if (!lines) {
        platform::log::info("saved game unreadable");
        return std::nullopt;
    }
    std::string line = files::lastLine(*lines);
    return line.empty() ? std::string(kNoSavedGame) : line;
}

bool isNoSavedGame(const std::string& line) { return fmt::trim(line) == kNoSavedGame; }

bool write(const std::string& fullPath, const std::string& line) { return files::writeText(fullPath, line + "\n"); }

bool clear(const std::string& fullPath) { return write(fullPath, kNoSavedGame); }

bool clearIfExists(const std::string& fullPath) { return files::exists(fullPath) && clear(fullPath); }

}  // namespace savedGame
