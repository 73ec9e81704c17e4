#pragma once
// Runs the real game binary, as CI and a player would start it.
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace support {

struct Spawn {
    std::vector<std::string> args;  // after the binary's name
    // Set (or, with an empty value and unset = true, removed) in the child's environment.
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;
    std::string cwd;         // empty: the test's own
    std::string outputFile;  // standard output and error; empty: /dev/null
};

// Starts the game binary without waiting; -1 on failure.
pid_t spawnGame(const Spawn& spawn);

struct Exit {
    bool exited = false;  // by exit(), not by a signal
    int code = -1;
    int signal = 0;
    long maxRssKb = 0;  // the child's peak resident memory
};
Exit waitGame(pid_t pid);

// Exit status of `sixpockets ARGS`, with its standard error in `output`.
int runGame(const std::string& args, std::string& output);
// A file of the source tree, e.g. "tests/scripts/keyboard-shot.script".
std::string sourceFile(const std::string& relative);

// A game's log or data file read whole; empty when it is not there (yet).
std::string readWhole(const std::string& path);
// How often `what` stands in `text`, e.g. a log line's words in a log.
int occurrences(const std::string& text, const std::string& what);

}  // namespace support
