#pragma once
// GameRecord: the one record of the game that outlives a scene. It holds the player's
// settings, the running game (level, score, black balls, multiplier, star), the
// flags by which the table controller and the input parts hold each other still,
// the level tables of the chosen difficulty and bonus type, the saved-game
// snapshot, the house banner list and the text tables. Every component reads and
// writes its fields directly; a component that must react to a change polls.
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
// levelStatSave the very array levelStat is, and resetGame gives levelStat a new
// one, so a snapshot keeps the scores it was taken with. The text fields are
// views of the tables in TextTables; myText views one of the general tables.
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

    // Version and process settings.
    std::string nVer = game::kVersionText;
    int frameRate = 60;
    bool onStartAppLoad = false;
    bool onTest = false;  // developer switch: rack the balls where the scene puts them

    // Settings kept in the settings file.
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
    bool settingsRead = false;

    // Tuning constants.
    int stepPower = 8;
    int valPower = 3900;
    float speedFactor = 7.5f;
    float timeResetMove = 0.2f;
    int maxNumLevel = 7;
    int maxForStat = 600;
    int maxTopListLines = 20;
    int contWinMax = 7;

    // Session flags.
    bool onPause = true;
    bool onShoot = false;
    bool onPower = false;
    bool onEffectScore = false;
    bool onContinue = false;
    bool onWin = false;
    bool onSave = false;
    std::string onSaveTop = "onload";  // "onsave": the next menu start adds the finished game
    bool firstHelp = false;
    bool blockTopSend = false;

    // Level and shot counters.
    int numLevel = 1;
    int numActiveBall = 6;
    int numBlackBall = 3;
    int numShoot = 0;
    int numDoubleShoot = 0;
    int numBlackBallContact = 0;
    bool firstShoot = false;

    // Score and bonus.
    int xBonus = 1;
    int myScore = 0;
    int myScoreStat = 0;
    int winBonus = levelTables::winBonusInitial;
    int numDouble = 0;
    int numNewRecord = 0;
    int score20 = 0;
    int bestRecord = 0;

    // Target star.
    int starPocket = 0;  // pocket 1 to 6, 0 for no star
    bool randomStar = false;
    int starCont = 0;

    // Level statistics.
    std::shared_ptr<LevelScores> levelStat = std::make_shared<LevelScores>();
    LevelScores levelStatTop{};
    LevelScores levelStatTopFirst{0, 60, 120, 240, 210, 120, 230, 270, 0, 0, 0};

    // File names and player names.
    std::string fileVar = "vardata_v3.svd";
    std::string fileRecord = "topdata_v3.svd";
    std::string fileCont = "gamedata_v3.svd";
    std::string namePlayer = "Player";
    std::string nameBotPlayer = "BotQuorlin";

    // Saved-game snapshot; masInt (16) and masBool (9) stay empty until the first saveGame.
    std::vector<int> masInt;
    std::vector<bool> masBool;
    std::shared_ptr<LevelScores> levelStatSave = std::make_shared<LevelScores>();
    std::array<Vec2f, 7> ballArrayPos{};  // 0 the black ball, 1 to 6 ball_1 to ball_6
    int lastChance = 3;
    bool onPauseMenu = false;
    bool endLevel = false;

    // Level tables (index = level) and difficulty switches.
    LevelTable maxBonus = levelTables::maxBonusInitial;
    LevelTable targetRadius = levelTables::targetRadiusInitial;
    LevelTable chance = levelTables::chanceInitial;
    LevelTable priceBall = levelTables::priceBallInitial;
    LevelTable gameType = levelTables::gameTypeAlternate;  // 1 Double, 2 Target
    bool setHelpPause = true;
    bool onCenter = false;

    // House banners.
    std::vector<Banner> banners;
    int numShowBanner = 0;

    // Texts. myText has 30 empty entries until a language is chosen.
    TextTable myText;
    TextTable myTextEng;
    TextTable myTextRus;
    TextTable myTextMenuEng;
    TextTable myTextMenuRus;
    TextTable myTextGameEng;
    TextTable myTextGameRus;
};
