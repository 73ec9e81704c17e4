#pragma once
// Files of the game's persistent data directory. Every write replaces the
// file atomically: a new temporary file of a random name in the same
// directory (created exclusively, never through a link), flush, fsync,
// rename, so a crash never leaves a torn file and nothing planted in the
// folder can redirect a write. Names are plain file names. A write that
// fails says so in the error log, with the path and the reason.
//
// Once the worker thread runs (platform/Worker.h), writes are queued there
// and a write returns at once: the frame never waits for the disk. Writes
// land in the order they were made; when a file is written again before its
// turn came, only its latest content is written. Until a write has landed,
// reads of that file answer with the content it is going to have.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// The directory is made when missing, unless saving is off.
void setDataDir(std::string dir);
const std::string& dataDir();
// dataDir + "/" + name.
std::string path(const std::string& name);

// Whether this process writes its files. OtherCopy: another copy of the game
// holds the data directory (platform/DataLock.h); this one reads the files
// but writes none. Off: there is no directory fit to hold them; nothing is
// read from or written to it.
enum class Saving { On, OtherCopy, Off };
void setSaving(Saving s, std::string reason = {});
Saving saving();
// Why saving is not on, for the log; empty when it is.
const std::string& savingReason();

bool exists(const std::string& fullPath);
// Lines split at LF, CR or CR LF; a trailing line end adds no empty line. A
// leading UTF-8 byte-order mark, as editors put there, is not part of the text.
std::optional<std::vector<std::string>> readLines(const std::string& fullPath, size_t maxBytes = 1 << 20);
// The last line that is not blank, or empty when there is none: a file edited
// by hand often ends in empty lines, and they are not its last line.
std::string lastLine(const std::vector<std::string>& lines);
std::optional<std::vector<std::uint8_t>> readBytes(const std::string& fullPath, size_t maxBytes = 8 << 20);
// False when the write failed, or, once queued for the worker, when it could
// not be queued (saving not on). A queued write that fails later is logged.
bool writeText(const std::string& fullPath, const std::string& text);
bool writeBytes(const std::string& fullPath, const std::vector<std::uint8_t>& bytes);

// Called after every write that replaced a file: the browser build copies
// its data directory to lasting storage there. nullptr for none.
void setAfterWrite(void (*hook)());

// The temporary files of a write are named after the file: NAME.XXXXXX.tmp.
bool isTemporaryName(const std::string& fileName);

// For tests: make the next atomic write fail after writing the temporary file.
void failNextWrite();

}  // namespace platform::files
