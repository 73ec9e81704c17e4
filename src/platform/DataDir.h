#pragma once
// Where the game keeps its files when the command line does not say. On
// Linux it is the XDG data folder, as SDL would pick it, with two mends: a
// variable that is set but empty (or not an absolute path) counts as unset,
// and a folder that is the file-system root or directly under it is never
// used, since the game would scatter its files over the whole system there.
#include <functional>
#include <string>

namespace platform::dataDir {

// Reads an environment variable; null when unset.
using Lookup = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/Velmora/SixPockets, else $HOME/.local/share/Velmora/SixPockets,
// else the same below `accountHome` (the password database's entry); empty
// when none of them gives a usable folder.
std::string fromEnvironment(const Lookup& env, const std::string& accountHome);

// The folder for a run with no data directory, in a temporary folder that
// other users share (/tmp/sixpockets-UID): made with mode 0700 when missing,
// and then used only if it is a real folder (not a link) of user `uid` that
// no one else may enter. Empty when it is fit; otherwise why not.
std::string unfitFallback(const std::string& dir, unsigned uid);

// True for "/", "/tmp", "//x/." and the like: the root or a folder right under it.
// Relative paths are taken from the current folder.
bool tooCloseToRoot(const std::string& dir);

}  // namespace platform::dataDir
