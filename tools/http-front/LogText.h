#pragma once
// What a client sends may reach the log only through here: every byte outside
// printable ASCII (newlines, terminal escapes, NUL, UTF-8) becomes \xHH and a
// backslash becomes \\, so one request is one line and cannot move the cursor,
// recolour a terminal or fake another line. Long texts are cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace front {

inline std::string logSafe(std::string_view text, std::size_t maxBytes = 200) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    const std::size_t n = text.size() < maxBytes ? text.size() : maxBytes;
    out.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (n < text.size()) out += "...";
    return out;
}

}  // namespace front
