#pragma once
// Every text the game shows apart from numbers: the general texts (messages and
// composed labels), the menu labels and the table-scene labels, each in English
// (language code 0) and Russian. Built once, never changed; entries are addressed
// by fixed indices, so order and lengths are fixed.
//
// GameRecord keeps views of these arrays (myTextEng, myTextMenuRus, ...) and points
// myText at one general table; nobody copies them. The tables are reached through
// functions so they exist whenever GameRecord is first touched.
#include <array>
#include <cstddef>
#include <string>

namespace textTables {

inline constexpr std::size_t generalCount = 39;
inline constexpr std::size_t menuCount = 61;
inline constexpr std::size_t gameCount = 18;

using GeneralTable = std::array<std::string, generalCount>;
using MenuTable = std::array<std::string, menuCount>;
using GameTable = std::array<std::string, gameCount>;

const GeneralTable& myTextEng();
const GeneralTable& myTextRus();
const MenuTable& myTextMenuEng();
const MenuTable& myTextMenuRus();
const GameTable& myTextGameEng();
const GameTable& myTextGameRus();

// Names of the label objects the label setters fill: entry i of a menu table goes
// to the label menuLabelNames[i], entry i of a table-scene table to gameLabelNames[i].
extern const std::array<const char*, menuCount> menuLabelNames;
extern const std::array<const char*, gameCount> gameLabelNames;

// Labels of the game's own beyond the fixed menu table (whose length stays
// as it is): the menu's label setter fills each after the table's labels.
struct ExtraLabel {
    const char* name;  // the label object
    const char* english;
    const char* russian;
};
extern const std::array<ExtraLabel, 2> menuExtraLabels;

// The first game's coach: one line for each gesture it shows, in its order
// (the ghost-ball drag, a side tap, the ruler).
struct CoachLine {
    const char* english;
    const char* russian;
};
extern const std::array<CoachLine, 3> coachLines;

// The ruler's word for a release too weak to strike.
struct TableNote {
    const char* english;
    const char* russian;
};
extern const TableNote tooSoftNote;
// The pause window's question before Main Menu gives a game up (its Yes and
// No are the menu table's).
extern const TableNote leaveQuestion;

// The world rating's texts: the end screens' send, the world top window and
// the name prompt. A line of the player's language: rating(what, isLang).
namespace ratingText {
enum Line : std::size_t {
    Sending,     // the end screen, while the game is on its way
    Ranked,      // ... ranked: the place follows
    RankedSomewhere,  // ... ranked, the place not said
    Waiting,     // ... no answer: it is kept and sent later
    Refused,     // ... the server's final no
    Title,       // the world top window
    Loading,
    Failed,
    Empty,
    OwnPlace,    // the player's place follows
    NoOwnPlace,
    NamePrompt,  // the name prompt's title
    NameOk,
    NameNotShown,  // why the prompt refuses a character or a name
    NameTooLong,
    NameSpaces,
    NameMark,
    Offline,     // the end screens of a game on a seed no server dealt
    TabAllTime,  // the world top window's two tables
    TabToday,
    TodayTitle,
    PlayToday,   // starts a game on the day's table
    TodayRule,   // only the first game of the day counts
    Count
};
}  // namespace ratingText
struct RatingLine {
    const char* english;
    const char* russian;
};
extern const std::array<RatingLine, ratingText::Count> ratingLines;
// Language 1 is Russian, any other English, as the label setters choose.
const char* rating(ratingText::Line line, int lang);

// Watching a game of the world top: what the world top window says while it
// fetches one, and the table's watch bar. A line of the player's language:
// watch(what, isLang).
namespace watchText {
enum Line : std::size_t {
    Fetching,      // the world top window, while the game's replay comes
    NoConnection,  // ... no answer
    Gone,          // ... the server has no such game
    CannotShow,    // ... a replay this game cannot play
    Whose,         // the watch bar: the player's name follows
    Score,         // ... the running score follows
    Leave,         // its way out
    Count
};
}  // namespace watchText
struct WatchLine {
    const char* english;
    const char* russian;
};
extern const std::array<WatchLine, watchText::Count> watchLines;
const char* watch(watchText::Line line, int lang);

}  // namespace textTables
