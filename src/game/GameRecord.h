#pragma once
// GameRecord: the one record of the game that outlives a scene, in named parts:
// this run, the player's settings, tuning constants, this game (level, score,
// black balls, multiplier, star), the level in play, the flags by which the
// table controller and the input parts hold each other still, what the top list
// holds for this game, the level tables of the chosen difficulty and bonus type,
// the saved-game snapshot, file names, the house banners and the text tables.
// Each part's comment names who writes it; a reader that needs one part takes
// that part.
//
// There is one instance per process, reached as GameRecord::get(). It is built (and
// resetGame run) on the first call, so it exists before any field is read. The
// test harness puts it back to its initial state with reinit().
//
// Two start-up duties belong to the platform, not to this record: keeping the
// screen awake is done by the front end when it opens the window, and numbers in
// the game's files are written and read locale-independently (platform/Format.h),
// which is what the "en-us" culture gave. The record itself calls no platform
// service but the random source of the Random bonus type.
//
// Arrays that the rules share by reference are shared_ptr: saveGame makes
// snapshot.levelStatSave the very array game.levelStat is, and resetGame gives
// levelStat a new one, so a snapshot keeps the scores it was taken with. The texts are views
// of the tables in TextTables; myText views one of the general tables.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/Banner.h"
#include "game/LevelTables.h"
#include "game/Version.h"

struct Vec2f {
    float x = 0;
    float y = 0;
};

struct GameRecord {
    // Per-level scores: element n is level n (1 to 7), 8 and 9 stay 0, 10 is the winner bonus.
    using LevelScores = std::array<int, 11>;
    using LevelTable = levelTables::LevelTable;
    using TextTable = std::span<const std::string>;

    static GameRecord& get();

    GameRecord();

    // Every field back to its value after start-up, as in a fresh process.
    void reinit();

    void resetGame();
    void setDiff();
    void setTypeGame(int type);
    void setLanguage(int language);
    void saveGame();
    void contGame();

    // This run of the process. The version and frame rate are fixed; the menu
    // notes that the start-up has been shown (onStartAppLoad) and blocks the
    // top list's send; the table controller and the replay player set the
    // first game's help (firstHelp); the table controller and the end screens
    // ask the menu's top list (onSaveTop) to add the finished game at its next
    // start, and the top list takes the request back.
    struct Run {
        std::string nVer = game::kVersionText;
        int frameRate = 60;
        bool onStartAppLoad = false;
        bool onTest = false;  // developer switch: rack the balls where the scene puts them
        bool firstHelp = false;
        bool blockTopSend = false;
        // The saved game's replay did not lead back to its snapshot: the table
        // continues from the snapshot alone.
        bool skipSavedReplay = false;
        std::string onSaveTop = "onload";  // "onsave": the next menu start adds the finished game
    };

    // The player's settings, kept in the settings file. SettingsFile reads them
    // in (and writes them out); the menu sets difficulty, language, rating and
    // the bonus type to continue, which the table controller sets too; the
    // sound switch sets sound and music; the winner screen and the table
    // controller count games won and played; the replay player sets what its
    // replay was played with.
    struct Settings {
        int isDiff = 0;  // 0 Easy, 1 Normal, 2 Hard
        int isLang = 0;  // 0 English, anything else Russian
        bool isSound = true;
        bool isMusic = true;
        int contWin = 0;
        int contPlay = 0;
        bool onRate = false;
        int onLogin = 0;
        int typeGame = 0;          // levelTables::typeAlternate ... typeRandom
        int typeGameContinue = 0;  // bonus type of the saved level of a Random game, 0 for none
        // The settings file has been read (or made) this run: until then the
        // record holds only defaults, which must not replace the player's file.
        // Set by the start-up controller.
        bool settingsRead = false;
    };

    // Tuning constants: nothing writes them.
    struct Tuning {
        int stepPower = 8;
        int valPower = 3900;
        float speedFactor = 7.5f;
        float timeResetMove = 0.2f;
        int maxNumLevel = 7;
        int maxForStat = 600;
        int maxTopListLines = 20;
        int contWinMax = 7;
    };

    // This game: level number, score, black balls, multiplier, target star and
    // the level scores. resetGame and contGame set them all; during play the
    // table controller and its shot outcome count, the score display runs the
    // multiplier and the star, the level chart counts new records and, with the
    // table controller, the end screen and the winner screen, writes the level
    // scores; the menu, the end screens and the winner screen set how the game
    // goes on (continued, won, saved).
    struct Game {
        int numLevel = 1;
        int numBlackBall = 3;
        int lastChance = 3;
        int xBonus = 1;
        int myScore = 0;
        int myScoreStat = 0;
        int numDouble = 0;
        int numNewRecord = 0;
        int starPocket = 0;  // pocket 1 to 6, 0 for no star
        bool randomStar = false;
        int starCont = 0;
        bool onContinue = false;
        bool onWin = false;
        bool onSave = false;
        std::shared_ptr<LevelScores> levelStat = std::make_shared<LevelScores>();
    };

    // The level in play: its balls and shots. The table controller, its shot
    // outcome (told by the balls) and the balls write them.
    struct Level {
        int numActiveBall = 6;
        int numShoot = 0;
        int numDoubleShoot = 0;
        int numBlackBallContact = 0;
        bool firstShoot = false;
        bool onPauseMenu = false;
        bool endLevel = false;
    };

    // The flags by which the table controller, the aiming, the balls, the score
    // display, the menu and the video offer hold each other still.
    struct Holds {
        bool onPause = true;
        bool onShoot = false;
        bool onPower = false;
        bool onEffectScore = false;
    };

    // What the top list holds for this game: its entry threshold, the best
    // score and the level scores to beat. The menu's top list writes them.
    struct Top {
        int score20 = 0;
        int bestRecord = 0;
        LevelScores levelStatTop{};
        LevelScores levelStatTopFirst{0, 60, 120, 240, 210, 120, 230, 270, 0, 0, 0};
    };

    // The level tables (index = level) of the chosen difficulty and bonus
    // type, and the difficulty's switches: setDiff and setTypeGame write them
    // (the replay player sets the win bonus of the game it replays).
    struct Levels {
        LevelTable maxBonus = levelTables::maxBonusInitial;
        LevelTable targetRadius = levelTables::targetRadiusInitial;
        LevelTable chance = levelTables::chanceInitial;
        LevelTable priceBall = levelTables::priceBallInitial;
        LevelTable gameType = levelTables::gameTypeAlternate;  // 1 Double, 2 Target
        int winBonus = levelTables::winBonusInitial;
        bool setHelpPause = true;
        bool onCenter = false;
    };

    // The saved-game snapshot: saveGame takes it, SavedGame reads it from the
    // file and contGame puts it back. masInt (16) and masBool (9) stay empty
    // until the first saveGame.
    struct Snapshot {
        std::vector<int> masInt;
        std::vector<bool> masBool;
        std::shared_ptr<LevelScores> levelStatSave = std::make_shared<LevelScores>();
        std::array<Vec2f, 7> ballArrayPos{};  // 0 the black ball, 1 to 6 ball_1 to ball_6
    };

    // File names and player names: nothing writes them.
    struct Names {
        std::string fileVar = "vardata_v3.svd";
        std::string fileRecord = "topdata_v3.svd";
        std::string fileCont = "gamedata_v3.svd";
        std::string namePlayer = "Player";
        std::string nameBotPlayer = "BotQuorlin";
    };

    // House banners: start-up fills the list; the banner window and its
    // pictures move on the one shown.
    struct House {
        std::vector<Banner> banners;
        int numShowBanner = 0;
    };

    // Texts, views of the tables in TextTables. myText has 30 empty entries
    // until a language is chosen; the menu and the table's scene choose it.
    struct Texts {
        TextTable myText;
        TextTable myTextEng;
        TextTable myTextRus;
        TextTable myTextMenuEng;
        TextTable myTextMenuRus;
        TextTable myTextGameEng;
        TextTable myTextGameRus;
    };

    Run run;
    Settings settings;
    Tuning tuning;
    Game game;
    Level level;
    Holds holds;
    Top top;
    Levels levels;
    Snapshot snapshot;
    Names names;
    House house;
    Texts texts;
};
