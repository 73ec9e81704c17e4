#pragma once
// The settings file: one line of ten fields joined by "&", built from the
// game record and read back into it. The start-up controller reads it; the
// record keeper, the menu's and the pause window's switches and the table's
// exit write it, all through here, so every writer writes the same line.
#include <string>

#include "game/GameRecord.h"

namespace settingsFile {

// e.g. "0&0&True&True&0&0&False&0&0&0"
std::string settingsLine(const GameRecord::Settings& s);
// Replaces the file with the line and a line feed.
bool writeSettings(const std::string& fullPath);
// Writes the settings file of the data directory. Called the moment a
// setting changes, so a process ended without the exit dialog keeps it.
bool save();
// The process is leaving (any way out): writes the settings as the menu's
// Exit does, once they have been read this run. Nothing before that, so a
// start cut short keeps the player's file.
void saveOnLeave();
// Stores the ten fields of a line into the settings. A line with fewer than ten
// fields, or a field that is not an integer or a boolean word, changes
// nothing and answers false. Values out of range are brought into it:
// difficulty 0 to 2, language 0 or 1, bonus types the game knows, counts
// from 0 to limits::kMaxCount.
bool applySettingsLine(const std::string& line, GameRecord::Settings& s);

}  // namespace settingsFile
