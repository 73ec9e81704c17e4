#pragma once
// Seeds dealt by the rating server, and the check of a sent game's token
// before its replay is played.
//
//   POST /rating/v1/seeds {"installId":"ID"}
//     -> {"seeds":[{"seed":"123","token":"1.…"},…]}
//   POST /rating/v1/seeds {"installId":"ID","daily":true,"difficulty":D}
//     -> {"seeds":[{"seed":"…","token":"…"}],"day":"YYYY-MM-DD"}
//
// A seed is a few random bytes, its token the server's HMAC over the install,
// the seed and the time dealt (game/Replay carries it). The day's seed is the
// same for everyone; each install gets a token of its own for it, the same one
// however often it asks on that day. A token is used once, by the install it
// was dealt to, within a number of days of being dealt.
//
// Limits: seeds are dealt to only so many installs new to the server per
// address per UTC day, and an install holds only so many unused ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Answer.h"
#include "RatingStore.h"
#include "TokenSigner.h"
#include "game/Replay.h"

namespace rating {

struct DealerLimits {
    int newInstallsPerAddressPerDay = 20;
    int unusedPerInstall = 50;
    int perRequest = 5;  // seeds dealt at a time
    int tokenDays = 14;  // a token is good this long after it was dealt
};

// What a sent game's token, once admitted, gives its store.
struct AdmittedToken {
    std::string digest;
    std::string day;  // a daily game's day, "" otherwise
};

class SeedDealer {
public:
    SeedDealer(RatingStore& store, const TokenSigner& signer, DealerLimits limits)
        : store_(store), signer_(signer), limits_(limits) {}

    // The answer to POST /rating/v1/seeds from this address at this Unix time.
    Answer deal(std::string_view body, const std::string& address, std::int64_t now);
    // Status 0 and the token's place in the store when the replay's token may
    // be used now by this install; otherwise the refusal, before any play.
    Answer admit(const std::string& installId, const replay::Replay& r, std::int64_t now, AdmittedToken& out);

private:
    // The refusal a deal meets in `room`, if any (a daily seed is not held to the unused seeds).
    std::optional<Answer> overALimit(const DealRoom& room, const std::string& day, std::int64_t now, bool daily) const;
    Answer dealDaily(const std::string& installId, int difficulty, const std::string& address, std::int64_t now);
    RatingStore& store_;
    const TokenSigner& signer_;
    DealerLimits limits_;
};

}  // namespace rating
