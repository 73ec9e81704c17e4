#include "game/GameRecord.h"

#include <algorithm>

#include "platform/Random.h"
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
    score20 = 0;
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
    // Order is the saved-game file's: fields 14 to 29 and 30 to 38.
    masInt = {numBlackBall, lastChance, numLevel, xBonus, numActiveBall, numShoot, numDoubleShoot,
              starPocket, starCont, numBlackBallContact, myScore, myScoreStat, bestRecord, score20,
              numDouble, numNewRecord};
    masBool = {randomStar, firstShoot, onPause, onPauseMenu, onShoot, onEffectScore, endLevel, onPower, onSave};
    levelStatSave = levelStat;
}

void GameRecord::contGame() {
    // Without a whole snapshot there is nothing to resume; leave the game as it is.
    if (masInt.size() != 16 || masBool.size() != 9 || !levelStatSave) return;
    numBlackBall = masInt[0];
    lastChance = masInt[1];
    // A snapshot read from a file may hold anything: keep the level and the star
    // pocket inside the tables they index.
    numLevel = std::clamp(masInt[2], 1, maxNumLevel);
    xBonus = masInt[3];
    numActiveBall = masInt[4];
    numShoot = masInt[5];
    numDoubleShoot = masInt[6];
    starPocket = std::clamp(masInt[7], 0, 6);
    starCont = masInt[8];
    numBlackBallContact = masInt[9];
    myScore = masInt[10];
    myScoreStat = masInt[11];
    bestRecord = masInt[12];
    score20 = masInt[13];
    numDouble = masInt[14];
    numNewRecord = masInt[15];
    // masBool[8] (onSave) travels with the snapshot but is not put back.
    randomStar = masBool[0];
    firstShoot = masBool[1];
    onPause = masBool[2];
    onPauseMenu = masBool[3];
    onShoot = masBool[4];
    onEffectScore = masBool[5];
    endLevel = masBool[6];
    onPower = masBool[7];
    levelStat = levelStatSave;
}
