#pragma once
// What a player sends to POST /rating/v1/games: a small envelope around the
// replay, in this order (JSON.stringify keeps it):
//   {"name":"Player","installId":"3f2a...","replay":{...the replay...}}
// This reads the envelope strictly and checks the name and the id; the
// replay inside is game/Replay's to read.
#include <optional>
#include <string>
#include <string_view>

namespace rating {

// The envelope may add this much to the replay's own bound.
inline constexpr std::size_t kEnvelopeBytes = 512;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 + kEnvelopeBytes;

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

// A JSON string with its quotes: escapes what JSON needs, passes UTF-8 on.
std::string jsonString(std::string_view utf8);

// Why a name is refused, or empty: 1 to 16 characters of valid UTF-8, none a
// control character (C0, DEL, C1), no surrogates, no line or paragraph
// separators, not all spaces.
std::string nameError(std::string_view utf8);

}  // namespace rating
