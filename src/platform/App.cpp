/*
 * Lets an address through to `opener` only if it passes isWebAddress(), and records it even when
 * no opener is set.
 */
#include "platform/App.h"

#include <cctype>

#include "platform/Log.h"

namespace platform {

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* p) {
        size_t n = std::char_traits<char>::length(p);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // As unsigned char, UTF-8 bytes from 0x80 up stay above 0x21 and pass.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no blanks or control characters
    return true;
}

bool App::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        log::info("refused to open " + url);
        return false;
    }
    openedUrls.push_back(url);
    if (opener) opener(url);
    return true;
}

}  // namespace platform
