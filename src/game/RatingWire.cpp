/*
 * Turns the rating's messages into JSON text and back, and decides which names, install ids and
 * tokens are acceptable. Server answers go through a small general parser into a tree, from which
 * each reader picks the fields it needs and checks their kind and range. A submission is read
 * differently, in a fixed key order, so that the replay can be cut out as raw text. Names are
 * decoded to code points, checked against the character tables and brought to NFC. A reader that
 * meets a bad required field gives no result at all, never a half-filled one.
 */
#include "game/RatingWire.h"

#include "game/NameCharacters.h"

#include <charconv>
#include <cstdint>
#include <memory>

namespace rating {
namespace {

void space(std::string_view s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
}

// Skips white space, then moves i past what only if it stands there. After a failure i has passed
// the white space but no more, so callers can try one literal after another from the same place.
// It compares bytes only and does not look at what follows the match.
bool literal(std::string_view s, size_t& i, std::string_view what) {
    space(s, i);
    if (s.substr(i, what.size()) != what) return false;
    i += what.size();
    return true;
}

// Writes one code point in the shortest UTF-8 form, six bits to each continuation byte. U+0416
// takes two bytes: 0x416 >> 6 is 0x10, giving 0xD0, and the low six bits 0x16 give 0x96. It checks
// nothing itself, so callers must pass valid code points; both callers take theirs from checked
// input.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A JSON string with escapes, into UTF-8; at most maxBytes of it.
bool jsonText(std::string_view s, size_t& i, std::string& out, size_t maxBytes) {
    space(s, i);
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size() && s[i] != '"') {
        if (out.size() > maxBytes) return false;
        unsigned char c = static_cast<unsigned char>(s[i]);
        // JSON allows control characters only as escapes, so a raw line break inside a string
        // refuses it.
        if (c < 0x20) return false;
        if (c != '\\') {
            // Bytes from 0x80 up are copied without a UTF-8 check; for names, decodeUtf8 makes
            // that check later.
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (++i >= s.size()) return false;
        char e = s[i++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto four = [&](std::uint32_t& v) {
                    if (i + 4 > s.size()) return false;
                    v = 0;
                    for (int k = 0; k < 4; ++k) {
                        int h = hex(s[i + static_cast<size_t>(k)]);
                        if (h < 0) return false;
                        v = v * 16 + static_cast<std::uint32_t>(h);
                    }
                    i += 4;
                    return true;
                };
                std::uint32_t cp = 0;
                if (!four(cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t lo = 0;
                    if (s.substr(i, 2) != "\\u") return false;
                    i += 2;
                    if (!four(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    // A low half with no high half before it is no character, and writing it out
                    // would make invalid UTF-8.
                    return false;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
        }
    }
    // The loop also ends when the input runs out, which means the closing quote never came.
    if (i >= s.size()) return false;
    ++i;
    return true;
}

// Code points of valid UTF-8 (no overlongs, no surrogates); false if invalid.
bool decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            return false;
        }
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs n bytes, indexed by n. The bytes C0 AF decode to 0x2F,
        // which is below 0x80 and so fails for n = 2; without this, one character could be spelled
        // in several ways.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out += static_cast<char32_t>(cp);
        i += n;
    }
    return true;
}

bool idChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// Just enough JSON for the server's answers: objects, arrays, strings, whole
// numbers, true, false and null, a few levels deep.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    long long number = 0;
    std::string text;
    std::vector<Json> items;
    // An object's keys and values side by side: a pair of an incomplete Json
    // is not allowed, a vector of one is.
    std::vector<std::string> keys;
    std::vector<Json> values;

    // A linear search that returns the first match, so a repeated key is decided by its first
    // value. On anything but an object keys is empty and the result is null, which lets readers
    // ask for a field before checking the kind. The pointer is into this Json and lives no longer
    // than it.
    const Json* field(std::string_view name) const {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == name) return &values[i];
        return nullptr;
    }
};

// Bounds the recursion of value, and with it the stack an answer can use. The root is depth 0, so
// a value at depth 6 is still read and one at depth 7 refuses the answer.
constexpr int kMaxDepth = 6;
constexpr std::size_t kMaxAnswerBytes = 256 * 1024;

// Reads one value at i and leaves i just after it. The first character picks the branch: a quote,
// a bracket, a word, and otherwise a number. On false, out may be partly filled and i may stand
// anywhere; parse then discards the whole tree.
bool value(std::string_view s, size_t& i, Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    space(s, i);
    if (i >= s.size()) return false;
    char c = s[i];
    if (c == '"') {
        out.kind = Json::String;
        return jsonText(s, i, out.text, 4096);
    }
    if (c == '{' || c == '[') {
        bool object = c == '{';
        out.kind = object ? Json::Object : Json::Array;
        ++i;
        space(s, i);
        // The empty object or array has to be caught here, because the loop below expects at least
        // one item.
        if (i < s.size() && s[i] == (object ? '}' : ']')) {
            ++i;
            return true;
        }
        for (;;) {
            Json item;
            std::string key;
            if (object && (!jsonText(s, i, key, 64) || !literal(s, i, ":"))) return false;
            if (!value(s, i, item, depth + 1)) return false;
            if (object) {
                out.keys.push_back(std::move(key));
                out.values.push_back(std::move(item));
            } else {
                out.items.push_back(std::move(item));
            }
            // After a comma another item must follow, so "[1,]" fails when value meets the
            // bracket. Without a comma only the matching closing bracket is accepted.
            if (literal(s, i, ",")) continue;
            return literal(s, i, object ? "}" : "]");
        }
    }
    // Only the kind is recorded, not which of the two words it was.
    if (literal(s, i, "true") || literal(s, i, "false")) {
        out.kind = Json::Bool;
        return true;
    }
    // kind is already Null from the initialiser, so there is nothing to set.
    if (literal(s, i, "null")) return true;
    bool negative = c == '-';
    if (negative) ++i;
    size_t start = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Eighteen digits stay below 10^18, which a long long holds, so v cannot overflow.
        // Fractions and exponents are not read: "1.5" stops after the 1, and the caller then fails
        // on the point.
        if (i - start >= 18) return false;
        v = v * 10 + (s[i++] - '0');
    }
    if (i == start) return false;
    out.kind = Json::Number;
    out.number = negative ? -v : v;
    return true;
}

// The text must be one value and nothing but white space after it, so an answer with a tail is
// refused. The size is checked before any work is done.
std::optional<Json> parse(std::string_view s) {
    if (s.size() > kMaxAnswerBytes) return std::nullopt;
    Json root;
    size_t i = 0;
    if (!value(s, i, root, 0)) return std::nullopt;
    space(s, i);
    if (i != s.size()) return std::nullopt;
    return root;
}

// Takes the pointer field returns as it is: a missing field is null and simply fails. Both bounds
// are included, and out is untouched on failure.
bool wholeNumber(const Json* j, long long lo, long long hi, long long& out) {
    if (!j || j->kind != Json::Number || j->number < lo || j->number > hi) return false;
    out = j->number;
    return true;
}

std::optional<Ranked> ranked(const Json& j) {
    long long score = 0, rank = 0;
    if (j.kind != Json::Object || !wholeNumber(j.field("score"), 0, 1LL << 40, score) ||
        !wholeNumber(j.field("rank"), 1, 1LL << 31, rank))
        return std::nullopt;
    return Ranked{score, static_cast<int>(rank)};
}

}  // namespace

namespace {

// Canonical decomposition, canonical order, canonical composition, for the
// name characters (the tables know no others: they are refused anyway).
std::u32string nfd(const std::u32string& in) {
    std::u32string d;
    for (char32_t c : in) {
        if (const auto* dec = nameCharacters::decomposition(c)) {
            for (char32_t p : dec->parts)
                if (p != 0) d += p;
        } else {
            d += c;
        }
    }
    // An insertion sort by combining class. Class 0 characters never move and nothing crosses
    // them, so a mark stays with its letter. Marks of class 230 then 220 swap places; marks of
    // equal class keep their order, which is significant.
    for (std::size_t i = 1; i < d.size(); ++i) {
        for (std::size_t k = i; k > 0; --k) {
            const int a = nameCharacters::combiningClass(d[k - 1]), b = nameCharacters::combiningClass(d[k]);
            if (b == 0 || a <= b) break;
            std::swap(d[k - 1], d[k]);
        }
    }
    return d;
}

// Joins characters in place: starter is the index of the last class 0 character kept, out the next
// free slot, and lastClass the class of the last character kept. It expects the order nfd
// produces, since the blocking test below relies on it.
std::u32string composed(std::u32string d) {
    if (d.empty()) return d;
    std::size_t starter = 0, out = 1;
    // A first character that is not a starter composes with nothing.
    int lastClass = nameCharacters::combiningClass(d[0]) == 0 ? 0 : 256;
    for (std::size_t i = 1; i < d.size(); ++i) {
        const char32_t c = d[i];
        const int cls = nameCharacters::combiningClass(c);
        const char32_t composite = lastClass == 256 ? 0 : nameCharacters::composition(d[starter], c);
        // A mark may join the starter only if no kept mark of the same or a higher class stands
        // between them. After a kept mark of class 220, one of 230 can still join; after a kept
        // 230, another 230 is blocked.
        if (composite != 0 && (lastClass < cls || lastClass == 0)) {
            d[starter] = composite;
            continue;
        }
        // starter takes the slot c is about to be written to, not its old index i, since earlier
        // joins may have shortened the text.
        if (cls == 0) starter = out;
        lastClass = cls;
        d[out++] = c;
    }
    d.resize(out);
    return d;
}

std::u32string nfc(const std::u32string& in) { return composed(nfd(in)); }

std::string utf8Of(const std::u32string& cps) {
    std::string out;
    for (char32_t c : cps) appendUtf8(out, static_cast<std::uint32_t>(c));
    return out;
}

// Default-ignorable and reordering characters, named apart from the others
// the fonts cannot show: a player would never see them.
bool invisible(char32_t c) {
    return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

// Returns the first fault found, from the general to the particular. The single characters are
// checked first, so that a control or invisible character gets its own answer and not the broader
// NotShown.
NameFault nameFault(std::string_view utf8) {
    std::u32string cps;
    if (!decodeUtf8(utf8, cps)) return NameFault::NotUtf8;
    for (char32_t c : cps) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return NameFault::Control;
        if (invisible(c)) return NameFault::Invisible;
        if (nameCharacters::kind(c) == nameCharacters::Kind::None) return NameFault::NotShown;
    }
    // Accents counted on the letters they sit on, whether typed apart or as one character.
    const std::u32string apart = nfd(cps);
    for (std::size_t i = 0; i < apart.size(); ++i) {
        using nameCharacters::Kind;
        // The character before a mark must be a letter, so a letter carries one mark at most: the
        // second would follow a mark. A mark at the start, or after a digit or space, fails too.
        if (nameCharacters::kind(apart[i]) == Kind::Mark &&
            (i == 0 || nameCharacters::kind(apart[i - 1]) != Kind::Letter))
            return NameFault::LooseMark;
    }
    cps = composed(apart);
    if (cps.empty()) return NameFault::Empty;
    // Counted after composition, in code points and not bytes, so a letter typed with a separate
    // accent counts once when the pair composes.
    if (cps.size() > kMaxNameChars) return NameFault::TooLong;
    bool visible = false;
    for (char32_t c : cps) {
        // A letter and an accent that NFC joins into one the fonts lack.
        if (nameCharacters::kind(c) == nameCharacters::Kind::None) return NameFault::NotShown;
        if (c != ' ') visible = true;
    }
    if (!visible) return NameFault::OnlySpaces;
    return NameFault::None;
}

std::string nameError(std::string_view utf8) {
    switch (nameFault(utf8)) {
        case NameFault::None: return {};
        case NameFault::NotUtf8: return "name is not valid UTF-8";
        case NameFault::Empty: return "name is empty";
        case NameFault::TooLong: return "name is longer than 16 characters";
        case NameFault::Control: return "name holds a control character";
        case NameFault::Invisible: return "name holds an invisible or reordering character";
        case NameFault::NotShown: return "name holds a character the game cannot show";
        case NameFault::LooseMark: return "name holds a combining mark that is not the only one on a letter";
        case NameFault::OnlySpaces: return "name is only spaces";
    }
    return "name is refused";
}

// Text that is not UTF-8 comes back unchanged, so that a following nameError can still report it.
std::string normalName(std::string_view utf8) {
    std::u32string cps;
    if (!decodeUtf8(utf8, cps)) return std::string(utf8);
    return utf8Of(nfc(cps));
}

std::string installIdError(std::string_view id) {
    if (id.size() < 8 || id.size() > 64) return "installId must be 8 to 64 characters";
    for (char c : id)
        if (!idChar(c)) return "installId holds a character other than letters, digits, '-' and '_'";
    return {};
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            static const char* kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Exactly one of error and submission is set on return. The keys must come in the order
// writeSubmission uses, though white space between the tokens is allowed.
SubmissionRead readSubmission(std::string_view body) {
    SubmissionRead r;
    if (body.size() > kMaxBodyBytes) {
        r.error = "body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        return r;
    }
    Submission sub;
    size_t i = 0;
    if (!literal(body, i, "{") || !literal(body, i, "\"name\"") || !literal(body, i, ":")) {
        r.error = "expected {\"name\":...,\"installId\":...,\"replay\":{...}}";
        return r;
    }
    // This limit of 64 is on the UTF-8 bytes as sent; the limit in characters is applied by
    // nameError after normalising.
    if (!jsonText(body, i, sub.name, 64)) {
        r.error = "name is not a JSON string";
        return r;
    }
    // Kept as NFC: one name, one spelling.
    sub.name = normalName(sub.name);
    if (auto e = nameError(sub.name); !e.empty()) {
        r.error = e;
        return r;
    }
    if (!literal(body, i, ",") || !literal(body, i, "\"installId\"") || !literal(body, i, ":") ||
        !jsonText(body, i, sub.installId, 64)) {
        r.error = "expected \"installId\" after the name";
        return r;
    }
    if (auto e = installIdError(sub.installId); !e.empty()) {
        r.error = e;
        return r;
    }
    if (!literal(body, i, ",") || !literal(body, i, "\"replay\"") || !literal(body, i, ":")) {
        r.error = "expected \"replay\" after the installId";
        return r;
    }
    // The replay is the rest but the envelope's closing brace.
    size_t end = body.size();
    while (end > i && (body[end - 1] == ' ' || body[end - 1] == '\n' || body[end - 1] == '\r' || body[end - 1] == '\t'))
        --end;
    // With end > i and a closing brace at end - 1, the length end - 1 - i below cannot go under
    // zero.
    if (end <= i || body[end - 1] != '}') {
        r.error = "the envelope is not closed";
        return r;
    }
    // Copied as sent and not parsed here. From {"a":1}} the last brace belongs to the envelope,
    // and {"a":1} is left as the replay.
    sub.replayJson = std::string(body.substr(i, end - 1 - i));
    r.submission = std::move(sub);
    return r;
}

// replayJson goes in as it is, without quotes or escapes, so it must already be JSON.
std::string writeSubmission(const Submission& s) {
    return "{\"name\":" + jsonString(s.name) + ",\"installId\":" + jsonString(s.installId) +
           ",\"replay\":" + s.replayJson + "}";
}

std::optional<Ranked> readRanked(std::string_view body) {
    auto j = parse(body);
    return j ? ranked(*j) : std::nullopt;
}

// No result means the body is not an answer with an error text, which is different from an empty
// text.
std::optional<std::string> readRefusal(std::string_view body) {
    auto j = parse(body);
    if (!j || j->kind != Json::Object) return std::nullopt;
    const Json* why = j->field("error");
    if (!why || why->kind != Json::String) return std::nullopt;
    return why->text;
}

std::string writeTop(const TopList& top) {
    std::string json = "{\"entries\":[";
    bool first = true;
    for (const auto& e : top.entries) {
        if (!first) json += ",";
        first = false;
        json += "{\"rank\":" + std::to_string(e.rank);
        // An id of 0 stands for none and is left out; readTop gives 0 back when the key is
        // missing.
        if (e.id > 0) json += ",\"id\":" + std::to_string(e.id);
        json += ",\"name\":" + jsonString(e.name) +
                ",\"score\":" + std::to_string(e.score) + ",\"date\":" + jsonString(e.date) + "}";
    }
    json += "]";
    // Three cases stay apart: no "player" key when nobody asked, null when asked but there is no
    // standing, and an object otherwise. readTop relies on the key's presence to tell the first
    // two apart.
    if (top.askedForPlayer) {
        json += ",\"player\":";
        if (top.player)
            json += "{\"score\":" + std::to_string(top.player->score) + ",\"rank\":" + std::to_string(top.player->rank) + "}";
        else
            json += "null";
    }
    return json + "}";
}

// One bad rank, score, id or name refuses the whole list, so a caller never shows a list with
// gaps. Names must pass the same rules as submitted ones.
std::optional<TopList> readTop(std::string_view body) {
    auto j = parse(body);
    if (!j || j->kind != Json::Object) return std::nullopt;
    const Json* entries = j->field("entries");
    if (!entries || entries->kind != Json::Array || entries->items.size() > kMaxTopEntries) return std::nullopt;
    TopList top;
    for (const Json& e : entries->items) {
        long long rank = 0, score = 0, id = 0;
        const Json* name = e.field("name");
        const Json* gameId = e.field("id");
        if (gameId && !wholeNumber(gameId, 1, kMaxGameId, id)) return std::nullopt;
        const Json* date = e.field("date");
        if (!wholeNumber(e.field("rank"), 1, 1LL << 31, rank) || !wholeNumber(e.field("score"), 0, 1LL << 40, score) ||
            !name || name->kind != Json::String || !nameError(name->text).empty())
            return std::nullopt;
        TopEntry t;
        t.rank = static_cast<int>(rank);
        t.id = id;
        t.name = name->text;
        t.score = score;
        // The date alone is forgiving: a missing, wrong or overlong one is left out and the entry
        // stays.
        if (date && date->kind == Json::String && date->text.size() <= 32) t.date = date->text;
        top.entries.push_back(std::move(t));
    }
    if (const Json* p = j->field("player")) {
        top.askedForPlayer = true;
        // A null player was asked for but has no standing, so player stays empty; any other value
        // must be a full standing.
        if (p->kind != Json::Null) {
            top.player = ranked(*p);
            if (!top.player) return std::nullopt;
        }
    }
    return top;
}

std::string tokenError(std::string_view token) {
    if (token.empty()) return "token is empty";
    if (token.size() > kMaxTokenBytes) return "token is longer than 200 characters";
    for (char c : token)
        if (!idChar(c) && c != '.') return "token holds a character other than letters, digits, '.', '-' and '_'";
    return {};
}

// Seeds travel as text because they use all 64 bits, more than the 18 digits value accepts. Each
// has one spelling: "0" is good, "007" is not. Twenty digits is the length of the largest,
// 18446744073709551615; from_chars reports anything above that as out of range, and the end check
// refuses trailing characters.
std::optional<std::uint64_t> readSeedText(std::string_view text) {
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string writeSeedsRequest(const std::string& installId) {
    return "{\"installId\":" + jsonString(installId) + "}";
}

std::string writeDailySeedRequest(const std::string& installId, int difficulty) {
    return "{\"installId\":" + jsonString(installId) + ",\"daily\":true,\"difficulty\":" + std::to_string(difficulty) +
           "}";
}

// An empty "seeds" array is a valid answer, but one bad seed or token refuses them all. "day" is
// optional; when present it must be well formed.
std::optional<DealtSeeds> readSeeds(std::string_view body) {
    auto j = parse(body);
    if (!j || j->kind != Json::Object) return std::nullopt;
    const Json* seeds = j->field("seeds");
    if (!seeds || seeds->kind != Json::Array || seeds->items.size() > kMaxDealtSeeds) return std::nullopt;
    DealtSeeds out;
    for (const Json& e : seeds->items) {
        const Json* seed = e.field("seed");
        const Json* token = e.field("token");
        if (!seed || seed->kind != Json::String || !token || token->kind != Json::String ||
            !tokenError(token->text).empty())
            return std::nullopt;
        auto value = readSeedText(seed->text);
        if (!value) return std::nullopt;
        out.seeds.push_back({*value, token->text});
    }
    if (const Json* day = j->field("day")) {
        // For a value that is not a string this is just empty text. The kind and length are tested
        // before any d[k] is read, so their place at the front of the condition below matters.
        const std::string& d = day->text;
        auto digits = [&](size_t from, size_t n) {
            for (size_t k = from; k < from + n; ++k)
                if (d[k] < '0' || d[k] > '9') return false;
            return true;
        };
        if (day->kind != Json::String || d.size() != 10 || d[4] != '-' || d[7] != '-' || !digits(0, 4) ||
            !digits(5, 2) || !digits(8, 2))
            return std::nullopt;
        out.day = d;
    }
    return out;
}

}  // namespace rating
