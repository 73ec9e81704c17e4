#pragma once
// Runs the real game binary, as CI and a player would start it.
#include <string>

namespace support {

// Exit status of `sixpockets ARGS`, with its standard error in `output`.
int runGame(const std::string& args, std::string& output);
// A file of the source tree, e.g. "tests/scripts/keyboard-shot.script".
std::string sourceFile(const std::string& relative);

}  // namespace support
