#pragma once
// Files of the game's persistent data directory. Every write replaces the
// file atomically (temporary file in the same directory, flush, fsync,
// rename), so a crash never leaves a torn file. Names are plain file names.
// A write that fails says so in the error log, with the path and the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

void setDataDir(std::string dir);
const std::string& dataDir();
// dataDir + "/" + name.
std::string path(const std::string& name);

bool exists(const std::string& fullPath);
// Lines split at LF, CR or CR LF; a trailing line end adds no empty line. A
// leading UTF-8 byte-order mark, as editors put there, is not part of the text.
std::optional<std::vector<std::string>> readLines(const std::string& fullPath, size_t maxBytes = 1 << 20);
// The last line that is not blank, or empty when there is none: a file edited
// by hand often ends in empty lines, and they are not its last line.
std::string lastLine(const std::vector<std::string>& lines);
std::optional<std::vector<std::uint8_t>> readBytes(const std::string& fullPath, size_t maxBytes = 8 << 20);
bool writeText(const std::string& fullPath, const std::string& text);
bool writeBytes(const std::string& fullPath, const std::vector<std::uint8_t>& bytes);

// Called after every write that replaced a file: the browser build copies
// its data directory to lasting storage there. nullptr for none.
void setAfterWrite(void (*hook)());

// A crash between creating and renaming the temporary file leaves it behind;
// the game removes those of its own files at start.
void removeLeftoverTemporary(const std::string& fullPath);

// For tests: make the next atomic write fail after writing the temporary file.
void failNextWrite();

}  // namespace platform::files
