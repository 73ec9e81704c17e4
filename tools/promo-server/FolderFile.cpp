/*
 * Turns a requested name into an open descriptor in steps that each narrow what is accepted: the
 * spelling of the name, its resolved path, and the type of the opened file. openFolderFile
 * compares text prefixes, so the folder must already be the resolved path that realFolder returns.
 */
#include "FolderFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace promo {

// ".." is refused anywhere in the name, so "a..b.png" fails too. NUL falls under the test for
// bytes below 0x20.
bool plainFileName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string realFolder(const std::string& dir) {
    if (dir.empty()) return {};
    char buf[PATH_MAX];
    if (!realpath(dir.c_str(), buf)) return {};
    struct stat st;
    if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return buf;
}

int openFolderFile(const std::string& folder, const std::string& name) {
    if (folder.empty() || !plainFileName(name)) return -1;
    const std::string joined = folder + "/" + name;
    char buf[PATH_MAX];
    if (!realpath(joined.c_str(), buf)) return -1;
    const std::string resolved = buf;
    // The closing slash keeps "/srv/pics2/a.png" from matching the folder "/srv/pics". The root
    // already ends in one.
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    // Directly inside the folder after every link is followed.
    if (resolved.size() <= prefix.size() || resolved.compare(0, prefix.size(), prefix) != 0 ||
        resolved.find('/', prefix.size()) != std::string::npos) {
        return -1;
    }
    // O_NOFOLLOW: a link put in place after realpath is refused; O_NONBLOCK: a
    // FIFO does not wait for a writer (and fstat below refuses it).
    const int fd = open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // fstat asks about the descriptor itself, so the answer holds for the very file that will be
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string readFolderFile(const std::string& folder, const std::string& name, std::size_t maxBytes) {
    const int fd = openFolderFile(folder, name);
    if (fd < 0) return {};
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    // read may return less than asked, so it is repeated until the limit, the end of the file or
    // an error; what was read by then is returned.
    while (got < maxBytes) {
        const ssize_t n = read(fd, bytes.data() + got, maxBytes - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    bytes.resize(got);
    return bytes;
}

}  // namespace promo
