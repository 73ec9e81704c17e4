/*
 * Works out a data folder from environment values and checks whether a fallback folder is fit for
 * use. Paths are normalized as text before they are judged, so "." and ".." can't hide how near
 * the root they lie. Failure is told by value: an empty path from fromEnvironment(), a reason from
 * unfitFallback().
 */
#include "platform/DataDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform::dataDir {
namespace {
namespace fs = std::filesystem;

// An absolute folder that is not the root itself, or empty.
std::string base(const char* value) {
    if (value == nullptr || *value == '\0') return {};
    fs::path p = fs::path(value).lexically_normal();
    // Normalizing first turns "/x/.." into "/", which is then refused like a plain root.
    if (!p.is_absolute() || p == p.root_path()) return {};
    return p.string();
}
}  // namespace

std::string fromEnvironment(const Lookup& env, const std::string& accountHome) {
    std::string dir;
    if (std::string xdg = base(env("XDG_DATA_HOME")); !xdg.empty()) {
        dir = (fs::path(xdg) / "Velmora" / "SixPockets").string();
    } else {
        const char* home = env("HOME");
        std::string h = home != nullptr && *home != '\0' ? std::string(home) : accountHome;
        // A home of "/" is real for some system accounts; its .local/share is deep enough.
        if (!h.empty() && fs::path(h).is_absolute())
            dir = (fs::path(h).lexically_normal() / ".local" / "share" / "Velmora" / "SixPockets").string();
    }
    if (dir.empty() || tooCloseToRoot(dir)) return {};
    return dir;
}

std::string unfitFallback(const std::string& dir, unsigned uid) {
    // A folder that already exists is no error here, but it must still pass every check below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return dir + ": " + std::strerror(errno);
    struct stat st{};
    // lstat looks at the name itself; stat would follow a link and report its target, so the link
    // test could never succeed.
    if (::lstat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return dir + " is a link";
    if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
    if (st.st_uid != uid) return dir + " belongs to user " + std::to_string(st.st_uid);
    // 077 covers all group and other bits: 0700 gives 0 and passes, 0755 leaves 055 and is
    // refused.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return dir + " is open to other users (mode " + mode + ")";
    }
    return {};
}

bool tooCloseToRoot(const std::string& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    fs::path p = fs::path(dir).is_absolute() ? fs::path(dir) : fs::absolute(dir, ec);
    if (ec) return true;
    p = p.lexically_normal();
    int depth = 0;
    for (const auto& part : p.relative_path()) {
        // A trailing slash yields an empty last part, so "/tmp/" counts 1 and is too close, while
        // "/home/user" counts 2 and is not.
        if (part.empty() || part == ".") continue;
        ++depth;
    }
    return depth < 2;
}

}  // namespace platform::dataDir
