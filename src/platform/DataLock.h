#pragma once
// One writer per data directory: an advisory lock (flock) on the file
// "sixpockets.lock" in it, held for the life of the process. A second copy
// of the game started on the same folder finds the lock taken and writes
// nothing there (files::Saving::OtherCopy), so neither copy ever replaces a
// finished game or a saved game of the other. The browser build, one page
// one storage, has no use for it.
//
// The lock is also what makes start-up's clean-up safe: only the holder
// removes temporary files, and only those older than its lock, which no
// running copy can still be writing.
#include <ctime>
#include <string>

namespace platform::dataLock {

enum class Result {
    Held,       // ours until the process ends
    OtherCopy,  // another process holds it
    NoLock,     // the lock file cannot be made (a read-only folder, a link): counts as another copy
};

struct Lock {
    Result result = Result::NoLock;
    int fd = -1;
    timespec takenAt{};
    std::string error;  // why NoLock
};

Lock take(const std::string& dir);
// For tests: lets the lock go (a process's lock goes with it).
void release(Lock& lock);

// Removes the temporary files (files::isTemporaryName) that writes cut short
// by a crash left in `dir`: regular files of this user, last changed before
// the lock was taken; links, folders and other users' files stay. Does
// nothing unless `lock` is held. Returns how many went.
int removeLeftovers(const std::string& dir, const Lock& lock);

}  // namespace platform::dataLock
