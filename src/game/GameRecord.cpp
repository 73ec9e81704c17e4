#include "game/GameRecord.h"

#include <algorithm>

#include "platform/Random.h"
#include "game/SavedGame.h"
#include "game/TextTables.h"

namespace {

// What myText shows before the menu has chosen a language.
GameRecord::TextTable blankText() {
    static const std::array<std::string, 30> blank{};
    return blank;
}

int opposite(int bonusType) {
    return bonusType == levelTables::bonusDouble ? levelTables::bonusTarget : levelTables::bonusDouble;
}

}  // namespace

GameRecord& GameRecord::get() {
    static GameRecord instance;
    return instance;
}

GameRecord::GameRecord()
    : myText(blankText()),
      myTextEng(textTables::myTextEng()),
      myTextRus(textTables::myTextRus()),
      myTextMenuEng(textTables::myTextMenuEng()),
      myTextMenuRus(textTables::myTextMenuRus()),
      myTextGameEng(textTables::myTextGameEng()),
      myTextGameRus(textTables::myTextGameRus()) {
    // Screen-awake and number culture are the front end's (see the header).
    resetGame();
}

void GameRecord::reinit() { *this = GameRecord(); }

void GameRecord::resetGame() {
    numBlackBall = 3;
    lastChance = 3;
    numLevel = 1;
    xBonus = 1;
    numActiveBall = 6;
    numShoot = 0;
    numDoubleShoot = 0;
    numBlackBallContact = 0;
    starPocket = 0;
    starCont = 0;
    // score20 is the top list's entry threshold, not the game's: it holds
    // from the list's last reading through the game.
    bestRecord = 0;
    numDouble = 0;
    numNewRecord = 0;
    myScore = 0;
    myScoreStat = 0;
    randomStar = false;
    firstShoot = false;
    onPauseMenu = false;
    onShoot = false;
    onEffectScore = false;
    endLevel = false;
    onPower = false;
    onSave = false;
    onPause = true;
    // A new array, not a cleared one: a snapshot may still refer to the old scores.
    levelStat = std::make_shared<LevelScores>();
}

void GameRecord::setDiff() {
    if (isDiff < 0 || isDiff >= levelTables::difficultyCount) return;
    setHelpPause = true;
    onCenter = isDiff == 0;
    targetRadius = levelTables::targetRadius[isDiff];
    chance = levelTables::chance[isDiff];
    maxBonus = levelTables::maxBonus;
    priceBall = levelTables::priceBall[isDiff];
    winBonus = levelTables::winBonus[isDiff];
}

void GameRecord::setTypeGame(int type) {
    switch (type) {
        case levelTables::typeAlternate:
        case levelTables::typeAlternateToo:
            gameType = levelTables::gameTypeAlternate;
            break;
        case levelTables::typeAllDouble:
            gameType = levelTables::gameTypeAllDouble;
            break;
        case levelTables::typeAllTarget:
            gameType = levelTables::gameTypeAllTarget;
            break;
        case levelTables::typeRandom:
            for (std::size_t i = 1; i < gameType.size(); ++i) {
                // r in 51..99 is Target: 49 of 100.
                int r = platform::random::range(0, 100);
                gameType[i] = r > 50 ? levelTables::bonusTarget : levelTables::bonusDouble;
                // The first two levels and the last two always show both types.
                if (i == 2) gameType[2] = opposite(gameType[1]);
                if (i == 7) gameType[7] = opposite(gameType[6]);
            }
            break;
        default:
            break;
    }
    typeGame = type;
}

void GameRecord::setLanguage(int language) { myText = language != 0 ? myTextRus : myTextEng; }

void GameRecord::saveGame() {
    // The order is the saved-game file's, and SavedGame keeps it.
    masInt.clear();
    for (auto field : savedGame::kIntFields) masInt.push_back(this->*field);
    masBool.clear();
    for (auto field : savedGame::kBoolFields) masBool.push_back(this->*field);
    levelStatSave = levelStat;
}

void GameRecord::contGame() {
    // Without a whole snapshot there is nothing to resume; leave the game as it is.
    if (masInt.size() != savedGame::kIntFields.size() || masBool.size() != savedGame::kBoolFields.size() ||
        !levelStatSave)
        return;
    // score20 travels with the snapshot but stays the top list's, as the menu
    // read it just before: a saved copy may be older than the list.
    for (size_t i = 0; i < masInt.size(); ++i)
        if (savedGame::kIntFields[i] != &GameRecord::score20) this->*savedGame::kIntFields[i] = masInt[i];
    for (size_t i = 0; i < savedGame::kRestoredBools; ++i) this->*savedGame::kBoolFields[i] = masBool[i];
    // A snapshot read from a file may hold anything: keep the level and the star
    // pocket inside the tables they index.
    numLevel = std::clamp(numLevel, 1, maxNumLevel);
    starPocket = std::clamp(starPocket, 0, 6);
    levelStat = levelStatSave;
}
