/*
 * Turns the text of a read request into a store call and an Answer. Each value is checked before
 * the store is asked, so a bad one costs a 400 and no query. A failed store result goes to
 * databaseDown() before its value is read; what remains becomes the body.
 */
#include "RatingQueries.h"

#include "UtcDay.h"

namespace rating {
namespace {

// A whole decimal number in [lo, hi], no sign, no leading zeros.
bool number(const std::string& s, long long lo, long long hi, long long& out) {
    // Sixteen digits at most keep v below 10^16, so the sum cannot overflow a long long. "0"
    // passes, "07" does not.
    if (s.empty() || s.size() > 16 || (s.size() > 1 && s[0] == '0')) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

Answer topAnswer(RatingStore& store, const TopQuery& q) {
    long long difficulty = 0, limit = 20;
    if (!q.difficulty || !number(*q.difficulty, 0, 2, difficulty)) return refusal(400, "difficulty must be 0, 1 or 2");
    // number() writes limit only on success, so the 20 stands when none was sent.
    if (q.limit && !number(*q.limit, 1, kMaxTopEntries, limit)) return refusal(400, "limit must be 1 to 100");
    if (q.installId)
        if (auto e = installIdError(*q.installId); !e.empty()) return refusal(400, e);
    if (q.day && !dayStart(*q.day)) return refusal(400, "day must be a date, YYYY-MM-DD");
    const int d = static_cast<int>(difficulty), l = static_cast<int>(limit);

    auto entries = q.day ? store.dailyTop(*q.day, d, l) : store.top(d, l);
    if (entries.failed()) return databaseDown("top list", entries.error);
    TopList list;
    list.entries = std::move(entries.value);
    // The asking install's own place, when it says which it is.
    if (q.installId) {
        auto own = q.day ? store.dailyStanding(*q.installId, *q.day, d) : store.standing(*q.installId, d);
        if (own.failed()) return databaseDown("own place", own.error);
        // Set even when own.value is empty, which keeps an install without a place apart from a
        // request that named none.
        list.askedForPlayer = true;
        list.player = own.value;
    }
    Answer a;
    a.body = writeTop(list);
    return a;
}

Answer replayAnswer(RatingStore& store, const std::string& idText) {
    long long id = 0;
    if (!number(idText, 1, kMaxGameId, id)) return refusal(400, "a game id is a whole number from 1");
    auto r = store.replay(id);
    if (r.failed()) return databaseDown("replay", r.error);
    if (!r.value) return refusal(404, "no such game");
    Answer a;
    a.body = std::move(*r.value);
    return a;
}

}  // namespace rating
