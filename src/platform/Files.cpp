#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"

namespace platform::files {
namespace {
std::string& dir() {
    static std::string d = ".";
    return d;
}
void (*&afterWrite())() {
    static void (*hook)() = nullptr;
    return hook;
}
bool& failNext() {
    static bool f = false;
    return f;
}

bool writeAll(int fd, const void* data, size_t size) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFailed(const std::string& fullPath, const std::string& tmp, const char* step, int error) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    // The player never sees it, but a lost score must leave a trace somewhere.
    log::error("could not write " + fullPath + ": " + step + ": " + std::strerror(error));
    return false;
}

bool atomicWrite(const std::string& fullPath, const void* data, size_t size) {
    std::string tmp = fullPath + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return writeFailed(fullPath, {}, "create", errno);
    if (!writeAll(fd, data, size)) {
        int e = errno;
        ::close(fd);
        return writeFailed(fullPath, tmp, "write", e);
    }
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return writeFailed(fullPath, tmp, "fsync", e);
    }
    if (::close(fd) != 0) return writeFailed(fullPath, tmp, "close", errno);
    if (failNext()) {
        failNext() = false;
        return writeFailed(fullPath, tmp, "test", EIO);
    }
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) return writeFailed(fullPath, tmp, "rename", errno);
    // The rename is durable only once the directory entry is.
    std::string parent = std::filesystem::path(fullPath).parent_path().string();
    int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (afterWrite()) afterWrite()();
    return true;
}

std::optional<std::string> readAll(const std::string& fullPath, size_t maxBytes) {
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxBytes) {
            std::fclose(f);
            log::error("file too large: " + fullPath);
            return std::nullopt;
        }
        out.append(buf, n);
    }
    std::fclose(f);
    return out;
}
}  // namespace

void setDataDir(std::string d) {
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (ec) log::error("could not make the data directory " + d + ": " + ec.message());
    dir() = std::move(d);
}
const std::string& dataDir() { return dir(); }
void setAfterWrite(void (*hook)()) { afterWrite() = hook; }

std::string path(const std::string& name) { return dir() + "/" + name; }

bool exists(const std::string& fullPath) {
    struct stat st{};
    return ::stat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::string>> readLines(const std::string& fullPath, size_t maxBytes) {
    auto text = readAll(fullPath, maxBytes);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::string cur;
    bool pending = false;
    size_t from = text->starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (size_t i = from; i < text->size(); ++i) {
        char c = (*text)[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            pending = false;
            if (c == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
        } else {
            cur += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(cur);
    return lines;
}

std::string lastLine(const std::vector<std::string>& lines) {
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].find_first_not_of(" \t") != std::string::npos) return lines[i];
    return {};
}

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& fullPath, size_t maxBytes) {
    auto text = readAll(fullPath, maxBytes);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

bool writeText(const std::string& fullPath, const std::string& text) {
    return atomicWrite(fullPath, text.data(), text.size());
}
bool writeBytes(const std::string& fullPath, const std::vector<std::uint8_t>& bytes) {
    return atomicWrite(fullPath, bytes.data(), bytes.size());
}
void failNextWrite() { failNext() = true; }

void removeLeftoverTemporary(const std::string& fullPath) {
    std::string tmp = fullPath + ".tmp";
    struct stat st{};
    // Only a plain file we could have left: never follow a link or touch a folder.
    if (::lstat(tmp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::unlink(tmp.c_str()) == 0) log::info("removed the leftover " + tmp);
}

}  // namespace platform::files
