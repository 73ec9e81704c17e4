#pragma once
// The only way the server opens a file of its picture folder. A name is served
// only if it is a plain name, resolves (links followed) to a regular file
// directly inside the folder, and is still that file when opened: a link that
// leads out of the folder, a folder, a FIFO or a device is never opened for
// reading, so nothing outside --dir can be sent and nothing can hang a read.
#include <string>

namespace promo {

// A plain file name: not empty, no '/', '\\', "..", NUL or control character.
bool plainFileName(const std::string& name);

// The folder's real path (links resolved), or "" when it is not a folder.
std::string realFolder(const std::string& dir);

// An open read-only descriptor of the regular file NAME inside REAL_FOLDER
// (as realFolder gives it), or -1. The caller closes it.
int openFolderFile(const std::string& realFolder, const std::string& name);

// Up to MAX_BYTES of such a file, or "" when it cannot be opened.
std::string readFolderFile(const std::string& realFolder, const std::string& name, std::size_t maxBytes);

}  // namespace promo
