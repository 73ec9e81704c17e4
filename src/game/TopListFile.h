#pragma once
// The local top list's file (topdata_v3.svd): one record a line, 14 fields
// joined by "&" (total, name, date "MM/dd/yyyy", the scores of levels 1 to
// 10, the newest-record mark), best total first, each line with its line
// feed. This owns the line format, the ranking, the bot's line and the entry
// threshold; the menu's TopList keeps the on-screen rows and calls these.
#include <optional>
#include <string>
#include <vector>

#include "game/GameRecord.h"

namespace topListFile {

inline constexpr size_t kFields = 14;

struct Record {
    std::vector<std::string> fields;  // 14 or more; extra fields are ignored
    int score = 0;
    GameRecord::LevelScores stat{};  // index 0 is 0, 1 to 10 the level scores
    bool marked = false;
    const std::string& name() const { return fields[1]; }
    const std::string& date() const { return fields[2]; }
};

// A line of 14 fields with integers in 0 and 3 to 13; nothing for any other
// line. Level scores are brought into 0 to limits::kMaxCount.
std::optional<Record> parse(const std::string& line);

// The bot's line dated today: its built-in level scores, mark 0.
std::string botLine(const GameRecord& b);
// The game that just ended, dated today, marked as the newest: the player's
// name without "&" and "#", the total of levelStat 1 to 10. Nothing (and a
// log line) when that total cannot be stored as an integer. The name is the
// one given for the world top (`givenName`) once there is one, else the
// game's own; a given name that loses every character or is the bot's is
// not taken.
std::optional<std::string> newLine(const GameRecord& b, const std::string& givenName = {});
// The line with its mark set to 0; a line of too few fields is left as it is.
std::string clearMark(const std::string& line);
// Highest total first, every line rewritten with exactly 14 fields and a
// plain decimal score; lines that do not parse are dropped.
std::vector<std::string> ranked(const std::vector<std::string>& lines);
// The score a game must beat to enter: the line after the first maxLines,
// once there is one; 0 before.
int entryThreshold(const std::vector<int>& scoresInRankOrder, int maxLines);
// Whether a list of these lines takes the game that just ended: once the list
// has more than maxLines lines, only a total above its entry threshold.
bool takes(const std::vector<std::string>& lines, const GameRecord& b);
// The one comparison with the entry threshold (0 while the list is not full).
bool beatsThreshold(long long total, int threshold);
// Whether the game that is ending will be kept by the list as it was last
// read (score20): its total with the unfinished level's score in its slot,
// compared as takes() will compare it. The end screens offer to send only
// such a result.
bool wouldKeep(const GameRecord& b);

struct Contents {
    std::vector<std::string> lines;  // the lines that parse, in file order
    int skipped = 0;                 // lines that are not empty and do not parse
};
// Nothing when the file is missing, too large or cannot be read.
std::optional<Contents> read(const std::string& fullPath);
// The file becomes the lines, each with its line feed; empty lines are left out.
bool write(const std::string& fullPath, const std::vector<std::string>& lines);

}  // namespace topListFile
