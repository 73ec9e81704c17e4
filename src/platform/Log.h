#pragma once
// The debug log: info and error lines, written to standard error and kept in
// memory so tests can read what the game logged. The player never sees it.
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Info, Error };

struct Line {
    Level level;
    std::string text;
};

void info(std::string_view text);
void error(std::string_view text);
// Debug-only notes (unknown message names); dropped unless verbose is on.
void debug(std::string_view text);

void setEcho(bool toStderr);
void setVerbose(bool on);
const std::vector<Line>& lines();
bool contains(std::string_view text);
void clear();

}  // namespace platform::log
