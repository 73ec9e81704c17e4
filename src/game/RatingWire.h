#pragma once
// The world rating's messages, as the game sends them and the server reads
// them, and the server's answers, as the server writes them and the game
// reads them. One owner for both sides, so they never drift apart.
//
// What a player sends to POST /rating/v1/games: a small envelope around the
// replay, in this order (JSON.stringify keeps it):
//   {"name":"Player","installId":"3f2a...","replay":{...the replay...}}
// The server reads the envelope strictly and checks the name and the id; the
// replay inside is game/Replay's to read.
//
// The answers: 201 {"score":N,"rank":R}, and for GET /rating/v1/top
//   {"entries":[{"rank":1,"id":123,"name":"...","score":N,"date":"..."},...],
//    "player":{"rank":R,"score":N}}
// where "id" is the game's, to fetch its replay from GET /rating/v1/games/ID/replay,
// and "player" (the asking install's best, asked for by &installId=ID) is
// there only when asked for, and null when the install has none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rating {

// The envelope may add this much to the replay's own bound.
inline constexpr std::size_t kEnvelopeBytes = 512;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 + kEnvelopeBytes;
// A player's name: at most this many characters (not bytes).
inline constexpr std::size_t kMaxNameChars = 16;
// The most entries a top list answers with.
inline constexpr int kMaxTopEntries = 100;

struct Submission {
    std::string name;       // UTF-8, 1 to 16 printable characters
    std::string installId;  // 8 to 64 of [A-Za-z0-9_-]
    std::string replayJson;
};

struct SubmissionRead {
    std::optional<Submission> submission;
    std::string error;
};

SubmissionRead readSubmission(std::string_view body);
// The body the game posts; the name and id are taken as they are.
std::string writeSubmission(const Submission& s);

// A JSON string with its quotes: escapes what JSON needs, passes UTF-8 on.
std::string jsonString(std::string_view utf8);

// The one rule for a player's name, the server's and the name prompt's: after
// canonical normalisation (NFC), 1 to 16 characters, each one the game's
// fonts hold (game/NameCharacters: Latin, the combining accents, Cyrillic; no
// control, format, invisible, private-use or other spaces), at most one
// combining mark after a letter and none elsewhere, not only spaces.
enum class NameFault { None, NotUtf8, Empty, TooLong, Control, Invisible, NotShown, LooseMark, OnlySpaces };
NameFault nameFault(std::string_view utf8);
// Why a name is refused, in English for the server's answer, or empty.
std::string nameError(std::string_view utf8);
// The name in NFC, as it is kept and sent; not valid UTF-8 comes back as it is.
std::string normalName(std::string_view utf8);
// Why an install id is refused, or empty: 8 to 64 of letters, digits, - and _.
std::string installIdError(std::string_view id);

// What a 201 answer says.
struct Ranked {
    long long score = 0;
    int rank = 0;
};
std::optional<Ranked> readRanked(std::string_view body);
// What a refusal says: {"error":"why"}; nothing for any other body.
std::optional<std::string> readRefusal(std::string_view body);

// A game's id: a positive whole number a JavaScript reader keeps exactly.
inline constexpr long long kMaxGameId = (1LL << 53) - 1;

struct TopEntry {
    int rank = 0;
    std::string name;
    long long score = 0;
    std::string date;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    long long id = 0;  // the game's id; 0 when the answer gave none (it cannot be watched)
};

struct TopList {
    std::vector<TopEntry> entries;
    std::optional<Ranked> player;  // the asking install's best and its rank
    bool askedForPlayer = false;   // the answer says "player" (null when none)
};
std::string writeTop(const TopList& top);
// Nothing for an answer that is not a top list; at most kMaxTopEntries
// entries, each name checked as a sent name is, each id (when there is one)
// 1 to kMaxGameId.
std::optional<TopList> readTop(std::string_view body);

// POST /rating/v1/seeds: seeds dealt by the server, each with its token.
//   asked:    {"installId":"ID"}  or  {"installId":"ID","daily":true,"difficulty":D}
//   answered: {"seeds":[{"seed":"123...","token":"..."},...]}  (daily: one seed, and "day":"YYYY-MM-DD")
// The seed is a decimal string, as in the replay; the token is the server's,
// opaque to the game, of [A-Za-z0-9._-].
inline constexpr std::size_t kMaxTokenBytes = 200;
// The most seeds an answer is read with.
inline constexpr std::size_t kMaxDealtSeeds = 50;

struct DealtSeed {
    std::uint64_t seed = 0;
    std::string token;
    bool operator==(const DealtSeed&) const = default;
};
struct DealtSeeds {
    std::vector<DealtSeed> seeds;
    std::string day;  // a daily answer's UTC day, "YYYY-MM-DD"; empty otherwise
};

std::string writeSeedsRequest(const std::string& installId);
std::string writeDailySeedRequest(const std::string& installId, int difficulty);
// Nothing for an answer that is not a seeds answer: every seed a decimal
// 64-bit number, every token 1 to 200 of [A-Za-z0-9._-], a day, when there,
// of the form YYYY-MM-DD.
std::optional<DealtSeeds> readSeeds(std::string_view body);
// Why a token is refused, or empty.
std::string tokenError(std::string_view token);
// A decimal 64-bit number, digits only: "0" to "18446744073709551615".
std::optional<std::uint64_t> readSeedText(std::string_view text);

}  // namespace rating
