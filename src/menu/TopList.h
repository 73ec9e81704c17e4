#pragma once
// The record keeper of the menu scene. It keeps the local top list's rows on
// screen and, through the owners of the formats, the three files of the data
// directory: it writes the settings file on the menu's request (SettingsFile),
// adds finished games to the top list (TopListFile) and keeps the saved game
// (SavedGame).
//
// Timeline after the menu scene starts: the settings are applied to the menu
// at once (loadVar), the top list is read 0.5 s later, the saved game 0.8 s.
//
// A top list that cannot be read (too large, a read error) is never
// overwritten, so no score is lost to it.
#include <array>
#include <string>
#include <vector>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct TopList {
    platform::GameObject* gameObject = nullptr;

    // Scene references.
    platform::GameObject* mainMenu = nullptr;         // carries MenuController
    platform::GameObject* scoreEntryPanel = nullptr;  // row template (inactive)
    platform::GameObject* scoreScrollList = nullptr;  // container of the visible rows
    platform::GameObject* myStatistic = nullptr;      // carries LevelChart
    platform::GameObject* myDataText = nullptr;       // date label of the chart window
    platform::GameObject* emptyText = nullptr;        // shown while no row is visible

    // Full paths.
    std::string fileRecord;
    std::string fileCont;
    std::string fileVar;

    // The top list: raw lines, and parallel arrays rebuilt by listParsing.
    std::vector<std::string> arrayData;
    std::vector<std::string> arrayName;
    std::vector<int> arrayScore;
    std::vector<std::string> arrayDate;
    std::vector<std::array<int, 11>> arrayStat;
    std::vector<bool> arrayCheck;

    // Row layout: rows stand this far apart below the template's place; the
    // window has room for kVisibleRows of them, the rest are scrolled to.
    float rowSpacing = 76;
    static constexpr int kVisibleRows = 10;
    // At most this many rows are built; the file keeps every line.
    static constexpr int kMaxRows = 200;

    void start();

    // Settings file.
    void loadVar();
    void saveVar();
    void saveVarQuit();
    void setQuit();

    // Top list.
    void loadListRecord();
    void listParsing();
    void newRecord();
    void clearNewPoint();
    void showLocalTop();
    void showLineChart(int line);
    void resetAllRatings();
    void resetAllRatingsW3();
    void scrollRows(int rows);
    // The bot's line dated today.
    static std::string botLine();
    // The record could not be read this visit; it is left as it stands.
    bool recordUnreadable() const { return recordUnreadable_; }

    // Saved game.
    void loadContinue();
    // Restores the game from a file line; false (and nothing changed) for a bad line.
    bool parseContinue(std::string line);
    void onSaveCont();
    void resetSave();

    static constexpr auto operations = platform::ops(
        "loadVar", &TopList::loadVar,
        "saveVar", &TopList::saveVar,
        "setQuit", &TopList::setQuit,
        "loadListRecord", &TopList::loadListRecord,
        "listParsing", &TopList::listParsing,
        "showLineChart", &TopList::showLineChart,
        "resetAllRatings", &TopList::resetAllRatings,
        "resetAllRatingsW3", &TopList::resetAllRatingsW3,
        "scrollRows", &TopList::scrollRows,
        "loadContinue", &TopList::loadContinue,
        "resetSave", &TopList::resetSave);

private:
    void buildPaths();
    bool writeRecordFile(const std::vector<std::string>& lines);
    void layoutRows();

    bool recordUnreadable_ = false;
    std::vector<platform::GameObject*> rows_;
    int firstRow_ = 0;
};
