#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Log.h"
#include "platform/Worker.h"

namespace platform::files {
namespace {

// Writes waiting for the worker, by path: the content each file is about to
// have. Shared with the worker thread, under `mutex`.
struct Pending {
    std::shared_ptr<const std::string> bytes;
    std::uint64_t version = 0;
    bool queued = false;  // a job for this path waits in the worker's queue
};

struct State {
    std::string dir = ".";
    void (*afterWrite)() = nullptr;
    Saving saving = Saving::On;
    std::string reason;
    std::mutex mutex;
    std::map<std::string, Pending> pending;
};
State& state() {
    static State s;
    return s;
}
std::atomic<bool> failNext{false};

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

// Six characters from the system's random source; a clock-based mix only
// if that fails, and then the exclusive create still refuses any clash.
std::string randomPart() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[6];
    if (::getentropy(raw, sizeof raw) != 0) {
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t v = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (counter++ * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(::getpid());
        for (auto& b : raw) {
            b = static_cast<unsigned char>(v);
            v = (v >> 8) | (v << 56);
        }
    }
    std::string s;
    for (unsigned char b : raw) s += kLetters[b % (sizeof kLetters - 1)];
    return s;
}

// A new temporary file next to `fullPath`: O_EXCL and O_NOFOLLOW, so a name
// planted in the folder (a link above all) is never opened, only skipped.
int createTemporary(const std::string& fullPath, std::string& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = fullPath + "." + randomPart() + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The error text, empty on success. Touches no shared state but the
// test switch, so it runs on the worker as well as on the main thread.
std::string atomicWrite(const std::string& fullPath, const void* data, size_t size) {
    auto failed = [&](const std::string& tmp, const char* step, int error) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return std::string(step) + ": " + std::strerror(error);
    };
    std::string tmp;
    int fd = createTemporary(fullPath, tmp);
    if (fd < 0) return failed({}, "create", errno);
    if (!writeAll(fd, data, size)) {
        int e = errno;
        ::close(fd);
        return failed(tmp, "write", e);
    }
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return failed(tmp, "fsync", e);
    }
    if (::close(fd) != 0) return failed(tmp, "close", errno);
    if (failNext.exchange(false)) return failed(tmp, "test", EIO);
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) return failed(tmp, "rename", errno);
    // The rename is durable only once the directory entry is.
    std::string parent = std::filesystem::path(fullPath).parent_path().string();
    int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

bool reportWrite(const std::string& fullPath, const std::string& error) {
    if (!error.empty()) {
        // The player never sees it, but a lost score must leave a trace somewhere.
        log::error("could not write " + fullPath + ": " + error);
        return false;
    }
    if (state().afterWrite) state().afterWrite();
    return true;
}

// Runs on the worker: writes the latest content queued for the path.
void writeLatest(const std::string& fullPath, std::string& error) {
    auto& s = state();
    std::shared_ptr<const std::string> bytes;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.pending.find(fullPath);
        if (it == s.pending.end()) return;
        it->second.queued = false;
        bytes = it->second.bytes;
        version = it->second.version;
    }
    error = atomicWrite(fullPath, bytes->data(), bytes->size());
    std::lock_guard lock(s.mutex);
    auto it = s.pending.find(fullPath);
    // A newer content came meanwhile: it stays, and its own job writes it.
    if (it != s.pending.end() && it->second.version == version) s.pending.erase(it);
}

bool write(const std::string& fullPath, const char* data, size_t size) {
    auto& s = state();
    if (s.saving != Saving::On) {
        log::info("not saved: " + fullPath + " (" + s.reason + ")");
        return false;
    }
    if (!worker::running()) return reportWrite(fullPath, atomicWrite(fullPath, data, size));
    bool post = false;
    {
        std::lock_guard lock(s.mutex);
        auto& p = s.pending[fullPath];
        p.bytes = std::make_shared<const std::string>(data, size);
        ++p.version;
        post = !p.queued;
        p.queued = true;
    }
    if (post) {
        auto error = std::make_shared<std::string>();
        worker::post([fullPath, error] { writeLatest(fullPath, *error); },
                     [fullPath, error] { reportWrite(fullPath, *error); });
    }
    return true;
}

// The content a queued write is about to give the file, if there is one.
std::shared_ptr<const std::string> pendingContent(const std::string& fullPath) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.pending.find(fullPath);
    return it == s.pending.end() ? nullptr : it->second.bytes;
}

std::optional<std::string> readAll(const std::string& fullPath, size_t maxBytes) {
    if (state().saving == Saving::Off) return std::nullopt;
    if (auto queued = pendingContent(fullPath)) {
        if (queued->size() > maxBytes) return std::nullopt;
        return *queued;
    }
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
    if (state().saving != Saving::Off) {
        std::error_code ec;
        std::filesystem::create_directories(d, ec);
        if (ec) log::error("could not make the data directory " + d + ": " + ec.message());
    }
    state().dir = std::move(d);
}
const std::string& dataDir() { return state().dir; }
void setAfterWrite(void (*hook)()) { state().afterWrite = hook; }

void setSaving(Saving s, std::string reason) {
    state().saving = s;
    state().reason = s == Saving::On ? std::string() : std::move(reason);
}
Saving saving() { return state().saving; }
const std::string& savingReason() { return state().reason; }

std::string path(const std::string& name) { return state().dir + "/" + name; }

bool exists(const std::string& fullPath) {
    if (state().saving == Saving::Off) return false;
    if (pendingContent(fullPath)) return true;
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
    return write(fullPath, text.data(), text.size());
}
bool writeBytes(const std::string& fullPath, const std::vector<std::uint8_t>& bytes) {
    return write(fullPath, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
void failNextWrite() { failNext = true; }

bool isTemporaryName(const std::string& name) {
    // The writer's NAME.XXXXXX.tmp, and the NAME.tmp of older versions.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

}  // namespace platform::files
