#pragma once
// The rating server's tokens and daily seeds, both keyed from its secret.
//
// A token says that this server dealt this seed to this install at this time
// (and whether it was the day's table):
//   "1.<time dealt, Unix seconds>.<0|1 daily>.<HMAC-SHA-256, base64url>"
// the HMAC taken over the install id, the seed, the time and the daily flag.
// Only the holder of the key can make one; the install id and the seed are
// not in it, so the replay and its envelope must say them.
//
// The day's seed for a difficulty is drawn from the key and the day: every
// copy of the server with the same key deals the same one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rating {

struct TokenFields {
    std::int64_t dealtAt = 0;  // Unix seconds
    bool daily = false;
    std::string mac;  // base64url, as in the token
};

class TokenSigner {
public:
    explicit TokenSigner(std::string key);
    ~TokenSigner();

    std::string make(std::string_view installId, std::uint64_t seed, std::int64_t dealtAt, bool daily) const;
    // The fields of anything shaped like a token; nothing for anything else.
    static std::optional<TokenFields> parse(std::string_view token);
    // Whether the token was made by this key for this install and seed.
    bool genuine(std::string_view token, std::string_view installId, std::uint64_t seed) const;

    std::uint64_t dailySeed(std::string_view day, int difficulty) const;
    // A seed from the system's random source.
    static std::uint64_t randomSeed();

private:
    std::string macOf(std::string_view installId, std::uint64_t seed, std::int64_t dealtAt, bool daily) const;
    std::string tokenKey_, dailyKey_;
};

// The SHA-256 of a token, in hex: what the store keeps instead of the token.
std::string tokenDigest(std::string_view token);

}  // namespace rating
