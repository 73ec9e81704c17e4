/*
 * Turns a finished game into one line of JSON and reads such text back under strict limits.
 * Reading runs through a small cursor over the text: each step moves one shared position forward,
 * and the first failure records its reason and byte and is passed up as false until the whole read
 * stops. Parsed values gather in a local replay that is handed out only after the closing brace,
 * the end of the text and the presence of each field are checked. A field added to the writer must
 * also be added to the reader's list of names and its chain of branches, or the reader refuses the
 * text.
 */
#include "game/Replay.h"

#include <bit>
#include <cmath>
#include <set>

namespace replay {

// The bits are reinterpreted, not converted, so a strike survives writing and reading unchanged:
// 90 degrees is stored as 1119092736 and comes back as exactly 90.
float Strike::angle() const { return std::bit_cast<float>(angleBits); }
float Strike::power() const { return std::bit_cast<float>(powerBits); }
Strike Strike::of(float angle, float power) {
    return Strike{std::bit_cast<std::uint32_t>(angle), std::bit_cast<std::uint32_t>(power)};
}

namespace {

// JSON wants the words: std::to_string on a bool would give 1 or 0, which Reader::boolean refuses.
const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// Checks nothing itself: a replay outside the limits, say with six level types, is still written,
// and read() then refuses it.
std::string write(const Replay& r) {
    std::string out;
    // The longest strike, [4294967295,4294967295], is 23 characters and a comma, hence 24 a move.
    // This is only a size hint; the string still grows if the other fields need more than 256.
    out.reserve(256 + r.moves.size() * 24);
    out += "{\"format\":" + std::to_string(r.format);
    // The version is ours (digits and dots); the reader refuses anything else.
    out += ",\"version\":\"" + r.version + "\"";
    out += ",\"seed\":\"" + std::to_string(r.seed) + "\"";
    // The token is the server's, of the characters the reader allows.
    out += ",\"token\":\"" + r.token + "\"";
    out += std::string(",\"daily\":") + boolText(r.daily);
    out += ",\"difficulty\":" + std::to_string(r.difficulty);
    out += ",\"bonusType\":" + std::to_string(r.bonusType);
    out += ",\"levelTypes\":[";
    for (size_t i = 0; i < r.levelTypes.size(); ++i) out += (i ? "," : "") + std::to_string(r.levelTypes[i]);
    out += "]";
    out += std::string(",\"aimHelpPause\":") + boolText(r.aimHelpPause);
    out += std::string(",\"centreHelp\":") + boolText(r.centreHelp);
    out += std::string(",\"magnet\":") + boolText(r.magnet);
    out += std::string(",\"continued\":") + boolText(r.continued);
    out += ",\"score\":" + std::to_string(r.score);
    out += ",\"moves\":[";
    for (size_t i = 0; i < r.moves.size(); ++i) {
        if (i) out += ",";
        // Whatever is not a Strike is written as "video", so a third kind of Move would need its
        // own branch here and in readMoves.
        if (auto s = std::get_if<Strike>(&r.moves[i]))
            out += "[" + std::to_string(s->angleBits) + "," + std::to_string(s->powerBits) + "]";
        else
            out += "\"video\"";
    }
    out += "]}";
    return out;
}

namespace {

// A reader for this one format: no general JSON, no recursion, every count bounded.
class Reader {
public:
    // Keeps a view, not a copy: the text must outlive the reader.
    explicit Reader(std::string_view s) : s_(s) {}

    std::string error;

    // Keeps only the first reason, the one nearest the cause, and returns false so that callers
    // can fail and return in one statement.
    bool fail(const std::string& why) {
        if (error.empty()) error = why + " at byte " + std::to_string(pos_);
        return false;
    }
    void space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
    }
    // Skips white space but leaves the character itself unread, so a caller can choose a branch
    // and then expect() it.
    bool peek(char c) {
        space();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool expect(char c) {
        if (!peek(c)) return fail(std::string("expected '") + c + "'");
        ++pos_;
        return true;
    }
    bool atEnd() {
        space();
        return pos_ == s_.size();
    }
    // A string of printable ASCII without escapes: every string this format has is one.
    bool string(std::string& out, size_t maxLen) {
        if (!expect('"')) return false;
        out.clear();
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_];
            // A backslash is refused, so the next quote always ends the string. The casts matter
            // where char is signed: bytes from 0x80 up would otherwise be negative.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                return fail("unexpected character in a string");
            // Tested before appending, so exactly maxLen characters still pass.
            if (out.size() >= maxLen) return fail("string too long");
            out += c;
            ++pos_;
        }
        if (pos_ >= s_.size()) return fail("unterminated string");
        ++pos_;
        return true;
    }
    // A decimal integer in [lo, hi]: no sign but '-', no fraction, no exponent, no leading zeros.
    bool integer(long long& out, long long lo, long long hi) {
        space();
        size_t start = pos_;
        bool negative = pos_ < s_.size() && s_[pos_] == '-';
        if (negative) ++pos_;
        size_t digits = pos_;
        unsigned long long v = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            // Nineteen digits always fit in 64 unsigned bits, so v cannot wrap while it is built.
            if (pos_ - digits >= 19) return fail("number too long");
            v = v * 10 + static_cast<unsigned>(s_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == digits) return fail("expected a number");
        if (s_[digits] == '0' && pos_ - digits > 1) return fail("leading zero");
        if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E'))
            return fail("expected a whole number");
        long long value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
        if (value < lo || value > hi) {
            // Steps back so that the error names the byte where the number starts, not the one
            // after it.
            pos_ = start;
            return fail("number out of range");
        }
        out = value;
        return true;
    }
    bool boolean(bool& out) {
        space();
        // substr shortens at the end of the text, so a cut-off "tru" simply does not match. What
        // follows the word is left to the caller's next expect().
        if (s_.substr(pos_, 4) == "true") {
            pos_ += 4;
            out = true;
            return true;
        }
        if (s_.substr(pos_, 5) == "false") {
            pos_ += 5;
            out = false;
            return true;
        }
        return fail("expected true or false");
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// False for infinities and NaN, which 32 arbitrary bits can spell.
bool finiteBits(std::uint32_t bits) { return std::isfinite(std::bit_cast<float>(bits)); }

bool readMoves(Reader& in, std::vector<Move>& moves) {
    if (!in.expect('[')) return false;
    // An empty list is accepted: a game may have no moves.
    if (in.peek(']')) return in.expect(']');
    for (;;) {
        // Checked before each move is parsed, so 2500 moves pass and the list never grows beyond
        // that.
        if (moves.size() >= kMaxMoves) return in.fail("too many moves");
        if (in.peek('"')) {
            std::string word;
            if (!in.string(word, 8)) return false;
            if (word != "video") return in.fail("unknown move");
            moves.emplace_back(VideoBall{});
        } else {
            long long a = 0, p = 0;
            // The range is that of 32 bits, so the casts below lose nothing.
            if (!in.expect('[') || !in.integer(a, 0, 0xffffffffLL) || !in.expect(',') ||
                !in.integer(p, 0, 0xffffffffLL) || !in.expect(']'))
                return false;
            Strike s{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(p)};
            // The finite test is needed because a comparison with NaN is false, so NaN would slip
            // past the limit alone.
            if (!finiteBits(s.angleBits) || std::abs(s.angle()) > 1e6f) return in.fail("strike angle out of range");
            // Power must be above 0 and at most 10: bits 1084227584 are 5 and pass, 1092616192 are
            // exactly 10 and still pass, 0 is refused.
            if (!finiteBits(s.powerBits) || !(s.power() > 0) || s.power() > kMaxPower)
                return in.fail("strike power out of range");
            moves.emplace_back(s);
        }
        if (in.peek(']')) return in.expect(']');
        // After a comma the loop demands another move, so a trailing comma is refused.
        if (!in.expect(',')) return false;
    }
}

// An empty token passes, as an offline game has none.
bool tokenText(const std::string& t) {
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}

// Unlike a token, a version may not be empty, and it allows + but not _.
bool versionText(const std::string& v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
              c == '+'))
            return false;
    return true;
}

}  // namespace

ReadResult read(std::string_view json) {
    ReadResult result;
    // Comes before any parsing, so oversized input costs nothing more.
    if (json.size() > kMaxBytes) {
        result.error = "replay larger than " + std::to_string(kMaxBytes) + " bytes";
        return result;
    }
    Reader in(json);
    Replay r;
    r.levelTypes.clear();
    // Serves twice: a key outside it is unknown, and at the end each name in it must have been
    // seen. Names must fit the 16 characters allowed for a key below.
    static const std::set<std::string> kRequired{"format",     "version",    "seed",   "token", "daily", "difficulty",
                                                 "bonusType",  "levelTypes", "aimHelpPause", "centreHelp",
                                                 "magnet",     "continued",  "score",  "moves"};
    std::set<std::string> seen;
    auto parse = [&]() -> bool {
        if (!in.expect('{')) return false;
        for (;;) {
            std::string key;
            if (!in.string(key, 16)) return false;
            if (!kRequired.count(key)) return in.fail("unknown field \"" + key + "\"");
            // A repeat must stop before its value is read, since levelTypes and moves append to
            // what is there.
            if (!seen.insert(key).second) return in.fail("field \"" + key + "\" given twice");
            if (!in.expect(':')) return false;
            long long n = 0;
            if (key == "format") {
                // Both bounds are the current format, so a replay in any other format is refused.
                if (!in.integer(n, kFormat, kFormat)) return false;
                r.format = static_cast<int>(n);
            } else if (key == "version") {
                if (!in.string(r.version, 16)) return false;
                if (!versionText(r.version)) return in.fail("bad version");
            } else if (key == "seed") {
                std::string digits;
                // The largest 64-bit number has 20 digits.
                if (!in.string(digits, 20)) return false;
                // Without leading zeros each seed has just one spelling: "0" is fine, "007" is
                // not.
                if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return in.fail("bad seed");
                unsigned long long v = 0;
                for (char c : digits) {
                    if (c < '0' || c > '9') return in.fail("bad seed");
                    unsigned d = static_cast<unsigned>(c - '0');
                    // Tests before multiplying, so v never wraps. With v at 1844674407370955161, a
                    // last digit 5 gives the 64-bit maximum and passes, while 6 lowers the limit
                    // to 1844674407370955160 and is refused.
                    if (v > (~0ULL - d) / 10) return in.fail("seed out of range");
                    v = v * 10 + d;
                }
                r.seed = v;
            } else if (key == "token") {
                if (!in.string(r.token, kMaxTokenBytes)) return false;
                if (!tokenText(r.token)) return in.fail("bad token");
            } else if (key == "daily") {
                if (!in.boolean(r.daily)) return false;
            } else if (key == "difficulty") {
                if (!in.integer(n, 0, 2)) return false;
                r.difficulty = static_cast<int>(n);
            } else if (key == "bonusType") {
                if (!in.integer(n, 0, 4)) return false;
                r.bonusType = static_cast<int>(n);
            } else if (key == "levelTypes") {
                if (!in.expect('[')) return false;
                // Exactly kLevels numbers: a shorter list fails at the missing comma, a longer one
                // at the closing bracket.
                for (int i = 0; i < kLevels; ++i) {
                    if (i && !in.expect(',')) return false;
                    if (!in.integer(n, 1, 2)) return false;
                    r.levelTypes.push_back(static_cast<int>(n));
                }
                if (!in.expect(']')) return false;
            } else if (key == "aimHelpPause") {
                if (!in.boolean(r.aimHelpPause)) return false;
            } else if (key == "centreHelp") {
                if (!in.boolean(r.centreHelp)) return false;
            } else if (key == "magnet") {
                if (!in.boolean(r.magnet)) return false;
            } else if (key == "continued") {
                if (!in.boolean(r.continued)) return false;
            } else if (key == "score") {
                if (!in.integer(n, 0, 2147483647LL)) return false;
                r.score = n;
            } else if (key == "moves") {
                if (!readMoves(in, r.moves)) return false;
            }
            if (in.peek('}')) break;
            if (!in.expect(',')) return false;
        }
        if (!in.expect('}')) return false;
        if (!in.atEnd()) return in.fail("data after the replay");
        // The set is sorted, so with several fields missing the alphabetically first is named.
        for (const auto& k : kRequired)
            if (!seen.count(k)) return in.fail("field \"" + k + "\" missing");
        return true;
    };
    // On failure the half-filled r is dropped, so a result carries either a replay or an error,
    // not both.
    if (!parse()) {
        result.error = in.error;
        return result;
    }
    result.replay = std::move(r);
    return result;
}

}  // namespace replay
