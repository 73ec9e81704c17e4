#pragma once
// The rating server's secret key: the file given by --secret-file, made at
// the first start (mode 0600, from the system's random source) when it is
// missing. Copies of the server that share a database share this file, so a
// token one copy dealt is good at every copy. The key is never logged.
#include <optional>
#include <string>

namespace rating {

// At least this many random bytes; the file holds them as hex.
inline constexpr std::size_t kSecretBytes = 32;

// The key in the file at PATH, made first if there is none. Nothing, with
// the reason in error, when the file cannot be read or made, is too short,
// is not a regular file, or can be read by others than its owner.
std::optional<std::string> loadOrMakeSecret(const std::string& path, std::string& error);

}  // namespace rating
