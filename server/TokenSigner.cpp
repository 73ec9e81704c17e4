/*
 * Makes and checks the tokens that tie a seed to an install and a time, and derives the day's
 * seeds. One key given at construction is split into two by HMAC, one for tokens and one for daily
 * seeds. make and genuine both go through macOf, so they sign the same bytes, while parse checks
 * only a token's form.
 */
#include "TokenSigner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace rating {
namespace {

std::string hmac(const std::string& key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), out, &len))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string base64url(std::string_view bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Old bits run off the top of acc harmlessly: fewer than six are still waiting when a byte
        // comes in, and the mask picks out the six in use.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    // Left-over bits are filled with zeros on the right, and no "=" is added. A 32-byte MAC is 256
    // bits: 42 full characters and 4 bits over, so 43 characters.
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

// Each use of the key gets a key of its own, so a token can never be read as a daily seed.
std::string subKey(const std::string& key, const char* use) { return hmac(key, use); }

// "12" and "3" give "2:121:3", while "1" and "23" give "1:12:23"; simply joined, both would be
// "123".
std::string field(std::string_view s) {
    // Lengths first: no two different field lists give the same bytes.
    return std::to_string(s.size()) + ":" + std::string(s);
}

}  // namespace

TokenSigner::TokenSigner(std::string key)
    : tokenKey_(subKey(key, "sixpockets rating token")), dailyKey_(subKey(key, "sixpockets rating daily seed")) {
    // Wipes this parameter once both subkeys exist. OPENSSL_cleanse is used because a plain
    // overwrite of memory about to be freed may be optimised away.
    OPENSSL_cleanse(key.data(), key.size());
}

TokenSigner::~TokenSigner() {
    OPENSSL_cleanse(tokenKey_.data(), tokenKey_.size());
    OPENSSL_cleanse(dailyKey_.data(), dailyKey_.size());
}

std::string TokenSigner::macOf(std::string_view installId, std::uint64_t seed, std::int64_t dealtAt, bool daily) const {
    const std::string data = field(installId) + field(std::to_string(seed)) + field(std::to_string(dealtAt)) +
                             field(daily ? "1" : "0");
    return base64url(hmac(tokenKey_, data));
}

std::string TokenSigner::make(std::string_view installId, std::uint64_t seed, std::int64_t dealtAt, bool daily) const {
    // The seed and install id are signed but not written in the token, so genuine has to be given
    // both.
    return "1." + std::to_string(dealtAt) + "." + (daily ? "1" : "0") + "." + macOf(installId, seed, dealtAt, daily);
}

std::optional<TokenFields> TokenSigner::parse(std::string_view token) {
    if (token.size() > 200 || token.substr(0, 2) != "1.") return std::nullopt;
    std::string_view rest = token.substr(2);
    const size_t dot = rest.find('.');
    // At most 12 digits, so the sum below cannot overflow 64 bits.
    if (dot == std::string_view::npos || dot == 0 || dot > 12) return std::nullopt;
    TokenFields f;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9') return std::nullopt;
        f.dealtAt = f.dealtAt * 10 + (c - '0');
    }
    // A time with leading zeros would give the same number and MAC but a different tokenDigest, so
    // one spelling is allowed.
    if (rest[0] == '0') return std::nullopt;
    rest = rest.substr(dot + 1);
    if (rest.size() < 3 || (rest[0] != '0' && rest[0] != '1') || rest[1] != '.') return std::nullopt;
    f.daily = rest[0] == '1';
    f.mac = std::string(rest.substr(2));
    if (f.mac.size() != 43) return std::nullopt;
    for (char c : f.mac)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return std::nullopt;
    return f;
}

// Answers only whether this key signed these values; the token's age and use are not looked at.
// The sizes are compared first because CRYPTO_memcmp reads the same length from both.
bool TokenSigner::genuine(std::string_view token, std::string_view installId, std::uint64_t seed) const {
    auto f = parse(token);
    if (!f) return false;
    const std::string want = macOf(installId, seed, f->dealtAt, f->daily);
    return want.size() == f->mac.size() && CRYPTO_memcmp(want.data(), f->mac.data(), want.size()) == 0;
}

// The first 8 of the MAC's 32 bytes, highest first. The same key, day and difficulty give the same
// seed, so it need not be stored.
std::uint64_t TokenSigner::dailySeed(std::string_view day, int difficulty) const {
    const std::string mac = hmac(dailyKey_, field(day) + field(std::to_string(difficulty)));
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) seed = (seed << 8) | static_cast<unsigned char>(mac[static_cast<size_t>(i)]);
    return seed;
}

std::uint64_t TokenSigner::randomSeed() {
    unsigned char b[8];
    // Throws rather than go on with bytes that were not filled in.
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random source");
    std::uint64_t seed = 0;
    for (unsigned char c : b) seed = (seed << 8) | c;
    return seed;
}

std::string tokenDigest(std::string_view token) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), d);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : d) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace rating
