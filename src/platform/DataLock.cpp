/*
 * Takes a non-blocking flock on a file in the data folder and reports whether this process,
 * another one or nobody could get it. The descriptor in Lock carries the lock, so it has to stay
 * open as long as the lock is needed. removeLeftovers() relies on the result and on `takenAt`, and
 * so must come after take().
 */
#include "platform/DataLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"

namespace platform::dataLock {
namespace {
constexpr const char* kLockName = "sixpockets.lock";

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
}  // namespace

Lock take(const std::string& dir) {
    Lock lock;
#ifndef __EMSCRIPTEN__
    const std::string file = dir + "/" + kLockName;
    // Never through a link: the lock file is a plain file of the folder.
    lock.fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock.fd < 0) {
        // `result` keeps its starting value NoLock here; only `error` tells why.
        lock.error = file + ": " + std::strerror(errno);
        return lock;
    }
    int rc;
    // LOCK_NB returns at once when another process holds the lock. A signal may still interrupt
    // the call, which says nothing about the lock, so it is tried again.
    do rc = ::flock(lock.fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved at once, since close() may change errno before it is judged.
        const int e = errno;
        ::close(lock.fd);
        lock.fd = -1;
        if (e == EWOULDBLOCK) {
            lock.result = Result::OtherCopy;
        } else {
            lock.error = file + ": " + std::strerror(e);
        }
        return lock;
    }
    lock.result = Result::Held;
    // The coarse clock is the one file times come from.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &lock.takenAt);
#else
    (void)dir;
    lock.error = "no lock in the browser";
#endif
    return lock;
}

void release(Lock& lock) {
    // Closing the descriptor gives up the lock; the file itself stays in the folder for the next
    // run.
    if (lock.fd >= 0) ::close(lock.fd);
    lock.fd = -1;
    lock.result = Result::NoLock;
}

int removeLeftovers(const std::string& dir, const Lock& lock) {
    if (lock.result != Result::Held) return 0;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    const uid_t me = ::geteuid();
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!files::isTemporaryName(name)) continue;
        struct stat st{};
        // lstat: a link is looked at, never followed.
        if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A file changed at the very moment of `takenAt` stays too: only strictly older ones go.
        if (!S_ISREG(st.st_mode) || st.st_uid != me || !before(st.st_mtim, lock.takenAt)) continue;
        if (::unlinkat(::dirfd(d), name.c_str(), 0) == 0) {
            ++removed;
            log::info("removed the leftover " + dir + "/" + name);
        }
    }
    ::closedir(d);
    return removed;
}

}  // namespace platform::dataLock
