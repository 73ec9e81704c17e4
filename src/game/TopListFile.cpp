/*
 * Builds, reads, ranks and stores top list lines, and decides whether a score gets in. line()
 * joins the fields that parse() takes apart again; ranked(), takes() and read() all judge a line
 * through parse(), so they agree on which lines count. No state is kept between calls: lists go in
 * and come back as values, and only read() and write() touch the file.
 */
#include "game/TopListFile.h"

#include <algorithm>
#include <utility>

#include "game/Limits.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Format.h"

namespace fmt = platform::format;

namespace topListFile {
namespace {

// Both ends are included: 1 to 13 gives thirteen fields and twelve "&", none leading. A short list
// ends the join early.
std::string joinFields(const std::vector<std::string>& f, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i <= to && i < f.size(); ++i) {
        if (i > from) out += '&';
        out += f[i];
    }
    return out;
}

// Three leading fields, ten level scores and the mark make the 14 that parse() requires. The name
// goes in as given, so an "&" in it would shift every field after it; newLine() strips it first.
std::string line(long long total, const std::string& name, const GameRecord::LevelScores& stat, bool mark) {
    std::string out = fmt::integer(total) + "&" + name + "&" + fmt::date(fmt::today());
    for (size_t i = 1; i <= 10; ++i) out += "&" + fmt::integer(stat[i]);
    return out + (mark ? "&1" : "&0");
}

long long total(const GameRecord::LevelScores& stat) {
    long long sum = 0;
    for (size_t i = 1; i <= 10; ++i) sum += stat[i];
    return sum;
}

}  // namespace

std::optional<Record> parse(const std::string& text) {
    Record r;
    r.fields = fmt::split(text, '&');
    if (r.fields.size() < kFields) return std::nullopt;
    auto score = fmt::parseInt(r.fields[0]);
    if (!score) return std::nullopt;
    r.score = *score;
    // Field 3 is level 1 and field 12 is level 10, hence the offset of 2; stat[0] stays 0.
    for (size_t i = 3; i <= 12; ++i) {
        auto v = fmt::parseInt(r.fields[i]);
        if (!v) return std::nullopt;
        // The chart adds these up: a hand-edited value must not overflow it.
        r.stat[i - 2] = limits::count(*v);
    }
    auto mark = fmt::parseInt(r.fields[13]);
    if (!mark) return std::nullopt;
    r.marked = *mark == 1;
    return r;
}

std::string botLine(const GameRecord& b) {
    return line(total(b.top.levelStatTopFirst), b.names.nameBotPlayer, b.top.levelStatTopFirst, false);
}

// Needs levelStat to be set, as it is dereferenced without a check.
std::optional<std::string> newLine(const GameRecord& b, const std::string& givenName) {
    auto withoutSeparators = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != '&' && c != '#') out += c;
        return out;
    };
    std::string name = withoutSeparators(givenName);
    // The list counts the bot's name as the bot's line: the player's rows would vanish.
    if (name.empty() || name == b.names.nameBotPlayer) name = withoutSeparators(b.names.namePlayer);
    const long long sum = total(*b.game.levelStat);
    // A line whose total cannot be read back would be dropped at the next
    // load without a word; say so now instead.
    if (sum < 0 || sum > limits::kMaxTotal) {
        platform::log::info("record not added: total " + std::to_string(sum) + " out of range");
        return std::nullopt;
    }
    return line(sum, name, *b.game.levelStat, true);
}

std::string clearMark(const std::string& text) {
    auto f = fmt::split(text, '&');
    if (f.size() < kFields) return text;
    // Fields 0 to 12 plus the new mark make 14 again; extra fields are dropped here.
    return joinFields(f, 0, 12) + "&0";
}

// Among equal scores the line that came later ends up higher: 50 A, 70 B, 50 C sorts to A, C, B
// and reverses to B, C, A.
std::vector<std::string> ranked(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, std::string>> pairs;
    for (auto& l : lines) {
        auto r = parse(l);
        if (!r) continue;
        pairs.emplace_back(r->score, "&" + joinFields(r->fields, 1, 13));
    }
    // Ascending, then the whole sequence reversed: highest first.
    std::stable_sort(pairs.begin(), pairs.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::reverse(pairs.begin(), pairs.end());
    std::vector<std::string> out;
    out.reserve(pairs.size());
    for (auto& [key, rest] : pairs) out.push_back(fmt::integer(key) + rest);
    return out;
}

// With maxLines 20, 21 scores give scores[20], the 21st; 20 or fewer give 0.
int entryThreshold(const std::vector<int>& scores, int maxLines) {
    size_t limit = static_cast<size_t>(std::max(0, maxLines));
    return scores.size() > limit ? scores[limit] : 0;
}

// The lines must already be in rank order, since nothing is sorted here. The early return lets a
// total of 0 into a list with room, which the strict comparison below would turn away.
bool takes(const std::vector<std::string>& lines, const GameRecord& b) {
    std::vector<int> scores;
    for (auto& l : lines)
        if (auto r = parse(l)) scores.push_back(r->score);
    if (scores.size() <= static_cast<size_t>(std::max(0, b.tuning.maxTopListLines))) return true;
    return beatsThreshold(total(*b.game.levelStat), entryThreshold(scores, b.tuning.maxTopListLines));
}

bool beatsThreshold(long long total, int threshold) { return total > threshold; }

bool wouldKeep(const GameRecord& b) {
    if (!b.game.levelStat) return false;
    GameRecord::LevelScores stat = *b.game.levelStat;
    // Works on a copy, so the running game's scores stay untouched. The clamp keeps the index
    // inside the array; a score put in slot 0 is not summed by total().
    stat[static_cast<size_t>(std::clamp(b.game.numLevel, 0, static_cast<int>(stat.size()) - 1))] = b.game.myScoreStat;
    return beatsThreshold(total(stat), b.top.score20);
}

// An empty file gives empty Contents, not nullopt. Kept lines stay as they were written.
std::optional<Contents> read(const std::string& fullPath) {
    auto lines = platform::files::readLines(fullPath);
    if (!lines) return std::nullopt;
    Contents c;
    for (auto& l : *lines) {
        if (parse(l)) c.lines.push_back(l);
        else if (!fmt::trim(l).empty()) ++c.skipped;
    }
    return c;
}

bool write(const std::string& fullPath, const std::vector<std::string>& lines) {
    std::string text;
    for (auto& l : lines) {
        if (l.empty()) continue;
        text += l;
        text += '\n';
    }
    return platform::files::writeText(fullPath, text);
}

}  // namespace topListFile
