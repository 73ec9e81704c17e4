/*
 * Deals seeds with signed tokens to installs, and later decides whether a replay sent back may be
 * played. deal() reads the request strictly, checks the limits and has the store keep each token's
 * digest and seed; a daily request goes on to dealDaily(). admit() finds the token's row again by
 * that digest and compares it with the replay. The two halves depend on each other: a token whose
 * row was not kept cannot be admitted.
 */
#include "SeedDealer.h"

#include <algorithm>
#include <optional>

#include "UtcDay.h"

namespace rating {
namespace {

constexpr std::int64_t kDay = 24 * 3600;

// difficulty stays -1 when the request leaves it out, which read() allows only for a seed that is
// not daily.
struct SeedRequest {
    std::string installId;
    bool daily = false;
    int difficulty = -1;
};

// The request's small object, strictly: installId, and daily with difficulty,
// each at most once, in any order; strings without escapes.
class RequestReader {
public:
    // Only a view is held, so the body must outlive the reader.
    explicit RequestReader(std::string_view s) : s_(s) {}

    std::optional<SeedRequest> read(std::string& error) {
        SeedRequest r;
        bool haveId = false, haveDaily = false, haveDifficulty = false;
        if (s_.size() > 512) return fail(error, "body too long");
        if (!take('{')) return fail(error, "expected {\"installId\":...}");
        // An empty object gets through the syntax and fails below for its missing installId. After
        // a comma the loop demands another quoted name, so a trailing comma is refused.
        if (!take('}')) {
            for (;;) {
                std::string key;
                if (!text(key, 16) || !take(':')) return fail(error, "expected a field name");
                if (key == "installId" && !haveId) {
                    if (!text(r.installId, 64)) return fail(error, "installId is not a string");
                    haveId = true;
                } else if (key == "daily" && !haveDaily) {
                    if (word("true")) r.daily = true;
                    else if (!word("false")) return fail(error, "daily must be true or false");
                    haveDaily = true;
                } else if (key == "difficulty" && !haveDifficulty) {
                    space();
                    if (at_ >= s_.size() || s_[at_] < '0' || s_[at_] > '2') return fail(error, "difficulty must be 0, 1 or 2");
                    r.difficulty = s_[at_++] - '0';
                    // A second digit is refused here with the fitting reason, so 12 is not read as
                    // 1 with something left over.
                    if (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') return fail(error, "difficulty must be 0, 1 or 2");
                    haveDifficulty = true;
                } else {
                    return fail(error, "unknown or repeated field \"" + key + "\"");
                }
                if (take(',')) continue;
                if (take('}')) break;
                return fail(error, "expected ',' or '}'");
            }
        }
        space();
        if (at_ != s_.size()) return fail(error, "data after the object");
        if (!haveId) return fail(error, "installId missing");
        if (auto e = installIdError(r.installId); !e.empty()) return fail(error, e);
        if (r.daily && !haveDifficulty) return fail(error, "a daily seed needs its difficulty");
        return r;
    }

private:
    static std::optional<SeedRequest> fail(std::string& error, const std::string& why) {
        error = why;
        return std::nullopt;
    }
    void space() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
    }
    // Skips white space first; on a mismatch the character stays, so another take() can try it.
    bool take(char c) {
        space();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Matches only the letters given: of "truex" the x is left over and then fails the test for
    // ',' or '}'. at_ never passes the end of s_, so substr() cannot throw.
    bool word(std::string_view w) {
        space();
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    // Fails on a backslash or control character, on more than max bytes and on a missing closing
    // quote, so what it returns needs no unescaping.
    bool text(std::string& out, size_t max) {
        if (!take('"')) return false;
        out.clear();
        while (at_ < s_.size() && s_[at_] != '"') {
            unsigned char c = static_cast<unsigned char>(s_[at_]);
            if (c == '\\' || c < 0x20 || out.size() >= max) return false;
            out += s_[at_++];
        }
        if (at_ >= s_.size()) return false;
        ++at_;
        return true;
    }
    std::string_view s_;
    size_t at_ = 0;
};

// Leaves the outer object open: deal() closes it, dealDaily() adds the day first. Seeds go out as
// strings, since a JSON reader that holds numbers as doubles can lose digits above 2^53.
std::string seedsJson(const std::vector<std::pair<std::uint64_t, std::string>>& seeds) {
    std::string json = "{\"seeds\":[";
    for (size_t i = 0; i < seeds.size(); ++i)
        json += std::string(i ? "," : "") + "{\"seed\":\"" + std::to_string(seeds[i].first) + "\",\"token\":\"" +
                seeds[i].second + "\"}";
    return json + "]";
}

Answer tooMany(const std::string& why, std::int64_t seconds) {
    Answer a = refusal(429, why);
    // A wait of 10 seconds is told as 60, and one of five days as 86400.
    a.retryAfter = static_cast<int>(std::clamp<std::int64_t>(seconds, 60, kDay));
    return a;
}

Answer refusedBeforePlay(int status, const std::string& installId, const std::string& why) {
    Answer a = refusal(status, why);
    a.log = "rating-server: refused before playing " + jsonString(installId) + ": " + jsonString(why);
    return a;
}

}  // namespace

// Nothing means the deal may go on. For a new install the wait runs to the next UTC midnight, 3600
// seconds at 23:00; for unused seeds it runs until the oldest of them reaches tokenDays. Daily
// requests skip the second limit.
std::optional<Answer> SeedDealer::overALimit(const DealRoom& room, const std::string& day, std::int64_t now,
                                             bool daily) const {
    if (!room.installKnown && room.newInstallsToday >= limits_.newInstallsPerAddressPerDay)
        return tooMany("seeds are dealt to " + std::to_string(limits_.newInstallsPerAddressPerDay) +
                           " new installs per address a day",
                       *dayStart(day) + kDay - now);
    if (!daily && room.unused >= limits_.unusedPerInstall)
        return tooMany("this install holds " + std::to_string(limits_.unusedPerInstall) + " unused seeds",
                       room.oldestUnused + limits_.tokenDays * kDay - now);
    return std::nullopt;
}

Answer SeedDealer::deal(std::string_view body, const std::string& address, std::int64_t now) {
    std::string error;
    auto request = RequestReader(body).read(error);
    if (!request) return refusal(400, error);
    const std::string day = utcDay(now);
    // Tokens dealt before this moment no longer count as unused, matching the age past which
    // admit() turns them away.
    const DealCaps caps{limits_.newInstallsPerAddressPerDay, limits_.unusedPerInstall, now - limits_.tokenDays * kDay};
    // Read first for the answer's reason; the store checks again as it keeps the deal.
    auto room = store_.dealRoom(request->installId, address, day, caps.unusedSince);
    if (room.failed()) return databaseDown("seeds", room.error);
    if (auto refused = overALimit(room.value, day, now, request->daily)) return *refused;
    if (request->daily) return dealDaily(request->installId, request->difficulty, address, now);

    // At least 1, as overALimit() has let the request through. With a limit of 20, 18 unused and 5
    // per request, the install gets 2.
    const long long room_left = limits_.unusedPerInstall - room.value.unused;
    const int n = static_cast<int>(std::min<long long>(limits_.perRequest, room_left));
    std::vector<DealtToken> kept;
    std::vector<std::pair<std::uint64_t, std::string>> seeds;
    // kept and seeds are filled in step, so the same index means the same token in both.
    for (int i = 0; i < n; ++i) {
        DealtToken t;
        t.seed = TokenSigner::randomSeed();
        t.dealtAt = now;
        const std::string token = signer_.make(request->installId, t.seed, now, false);
        t.digest = tokenDigest(token);
        kept.push_back(t);
        seeds.emplace_back(t.seed, token);
    }
    auto done = store_.keepDealtWithin(request->installId, address, day, kept, caps);
    if (!done.error.empty()) return databaseDown("seeds", done.error);
    // Another deal was kept in between: only what the limits still left.
    if (done.kept == 0) return overALimit(done.room, day, now, false).value_or(databaseDown("seeds", "nothing kept"));
    // The store keeps the first tokens of the list, so cutting seeds to that count leaves the
    // stored ones. A token answered without its row would be refused by admit().
    seeds.resize(done.kept);
    Answer a;
    a.body = seedsJson(seeds) + "}";
    return a;
}

// The seed comes from the day and difficulty and not from the install, so installs play the same
// daily game; only the token is made for the one install.
Answer SeedDealer::dealDaily(const std::string& installId, int difficulty, const std::string& address,
                             std::int64_t now) {
    const std::string day = utcDay(now);
    const std::uint64_t seed = signer_.dailySeed(day, difficulty);
    Answer a;
    // Makes the token anew from its deal time, as no copy of it is stored. make() must therefore
    // give the same text for the same arguments, or the digest kept below would not match the
    // token sent.
    auto answer = [&](std::int64_t dealtAt) {
        a.body = seedsJson({{seed, signer_.make(installId, seed, dealtAt, true)}}) + ",\"day\":\"" + day + "\"}";
        return a;
    };
    // Asked again on the same day: the same token.
    auto had = store_.dealtDaily(installId, day, difficulty);
    if (had.failed()) return databaseDown("daily seed", had.error);
    if (had.value) return answer(had.value->dealtAt);
    DealtToken t;
    t.seed = seed;
    t.dealtAt = now;
    t.daily = true;
    t.day = day;
    t.difficulty = difficulty;
    t.digest = tokenDigest(signer_.make(installId, seed, now, true));
    // Zero lifts the limit on unused seeds, which daily tokens do not count toward.
    const DealCaps caps{limits_.newInstallsPerAddressPerDay, 0, 0};
    auto done = store_.keepDealtWithin(installId, address, day, {t}, caps);
    if (done.error.empty() && done.kept == 0)
        return overALimit(done.room, day, now, true).value_or(databaseDown("daily seed", "nothing kept"));
    // The store also answers an error when the install already has this daily token, so a second
    // read tells that apart from a failing database. The answer then uses the stored deal time,
    // the one the kept digest was made with.
    if (auto e = done.error; !e.empty()) {
        // Another copy of the server may have dealt it this very moment.
        auto again = store_.dealtDaily(installId, day, difficulty);
        if (!again.failed() && again.value) return answer(again.value->dealtAt);
        return databaseDown("daily seed", e);
    }
    return answer(now);
}

// Decides before the replay is played, by reading alone: RatingStore::add() uses the token up and
// has the last word on a repeat. Status 0 means go on, and out is to be used only with that
// answer.
Answer SeedDealer::admit(const std::string& installId, const replay::Replay& r, std::int64_t now, AdmittedToken& out) {
    auto refuse = [&](int status, const std::string& why) { return refusedBeforePlay(status, installId, why); };
    if (r.token.empty()) return refuse(400, "no token: only a game on a seed this server dealt is ranked");
    const auto fields = TokenSigner::parse(r.token);
    // Shared by three checks, so a malformed, an unknown and a wrongly signed token get the same
    // answer.
    const std::string notOurs = "the token was not made by this server";
    if (!fields) return refuse(403, notOurs);
    const std::string digest = tokenDigest(r.token);
    auto row = store_.dealt(digest);
    if (row.failed()) return databaseDown("token", row.error);
    if (!row.value) return refuse(403, notOurs);
    const DealtToken& t = *row.value;
    if (t.used) return refuse(409, "this game was sent before");
    if (t.installId != installId) return refuse(403, "the token was dealt to another install");
    if (t.seed != r.seed) return refuse(403, "the replay's seed is not its token's");
    if (!signer_.genuine(r.token, installId, r.seed)) return refuse(403, notOurs);
    if (fields->daily != r.daily) return refuse(403, "the replay's daily flag is not its token's");
    // With tokenDays at 7 the limit is 604800 seconds; a token exactly that old still passes.
    if (now - fields->dealtAt > limits_.tokenDays * kDay)
        return refuse(403, "the token is older than " + std::to_string(limits_.tokenDays) + " days");
    out.digest = digest;
    out.day.clear();
    if (r.daily) {
        // The day is that of the deal, not of now: dealt at 23:50 and sent at 00:10, the game
        // still counts for the earlier day.
        const std::string day = utcDay(fields->dealtAt);
        if (t.difficulty != r.difficulty || r.seed != signer_.dailySeed(day, r.difficulty))
            return refuse(403, "the seed is not the day's seed for this difficulty");
        auto played = store_.dailyPlayed(installId, day, r.difficulty);
        if (played.failed()) return databaseDown("daily table", played.error);
        if (played.value)
            return refuse(409, "a daily game of " + day + " on this difficulty was sent before: only the first counts");
        out.day = day;
    }
    Answer ok;
    ok.status = 0;
    return ok;
}

}  // namespace rating
