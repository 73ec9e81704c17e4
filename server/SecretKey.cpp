/*
 * Loads the server's key from a hex file and makes that file first when none exists.
 * loadOrMakeSecret() calls makeKeyFile() only for a missing path and then goes through readKey()
 * either way, so a fresh key passes the same checks as an old one. When several copies start
 * together, the file that ends up on disk decides which key counts.
 */
#include "SecretKey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rating {
namespace {

bool randomBytes(unsigned char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    if (got == n) return true;
    // No getrandom (an old kernel): the same source through its device.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Starts over from the first byte, whatever getrandom() had filled in.
    got = 0;
    while (got < n) {
        ssize_t r = read(fd, out + got, n - got);
        if (r <= 0 && errno != EINTR) break;
        if (r > 0) got += static_cast<std::size_t>(r);
    }
    close(fd);
    return got == n;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> readKey(const std::string& path, std::string& error) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below ask the
    // open descriptor, so they concern the very file that is then read.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the secret file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "the secret file " + path + " is not a regular file";
        return std::nullopt;
    }
    // Any permission bit for group or others refuses the file: 0640 & 077 leaves 040, while 0600
    // and 0400 leave 0.
    if (st.st_mode & 077) {
        close(fd);
        error = "the secret file " + path + " can be read by others: chmod 600 it";
        return std::nullopt;
    }
    std::string text;
    char buf[512];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > 4096) break;
    }
    close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::string key;
    // Two digits make a byte, so "4f0a" gives 0x4f and 0x0a. An odd digit at the end has no
    // partner: lo is -1 and the file is refused.
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexValue(text[i]), lo = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
            error = "the secret file " + path + " is not hex";
            return std::nullopt;
        }
        key += static_cast<char>(hi * 16 + lo);
    }
    if (key.size() < kSecretBytes) {
        error = "the secret file " + path + " holds fewer than " + std::to_string(kSecretBytes) + " bytes";
        return std::nullopt;
    }
    return key;
}

// Written whole under another name, then linked into place: a copy starting
// at the same moment either makes the file or reads the whole of the other's.
bool makeKeyFile(const std::string& path, std::string& error) {
    unsigned char raw[kSecretBytes];
    if (!randomBytes(raw, sizeof raw)) {
        error = "no random source for the secret";
        return false;
    }
    static const char* kHex = "0123456789abcdef";
    std::string text;
    for (unsigned char c : raw) {
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    text += "\n";
    std::memset(raw, 0, sizeof raw);
    // In the same directory, because link() cannot cross file systems.
    std::string tmpl = path + ".XXXXXX";
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        error = "cannot make the secret file " + path + ": " + std::strerror(errno);
        return false;
    }
    // fsync() comes before link(), so the real name does not appear ahead of the key's data on
    // disk.
    bool ok = fchmod(fd, 0600) == 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              fsync(fd) == 0;
    close(fd);
    std::fill(text.begin(), text.end(), '\0');
    // EEXIST means another copy linked its file first; that counts as success, and readKey() then
    // picks up the other's key.
    if (ok && link(tmpl.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    if (!ok) error = "cannot make the secret file " + path + ": " + std::strerror(errno);
    // Drops only the temporary name; after a successful link the data stays under the real one.
    unlink(tmpl.c_str());
    return ok;
}

}  // namespace

std::optional<std::string> loadOrMakeSecret(const std::string& path, std::string& error) {
    struct stat st {};
    // lstat() does not follow links, so a dangling link counts as present and is left for
    // readKey() to refuse.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = "cannot read the secret file " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (!makeKeyFile(path, error)) return std::nullopt;
    }
    return readKey(path, error);
}

}  // namespace rating
