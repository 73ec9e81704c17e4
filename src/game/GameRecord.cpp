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
    : texts{blankText(),
            textTables::myTextEng(),
            textTables::myTextRus(),
            textTables::myTextMenuEng(),
            textTables::myTextMenuRus(),
            textTables::myTextGameEng(),
            textTables::myTextGameRus()} {
    // Screen-awake and number culture are the front end's (see the header).
    resetGame();
}

void GameRecord::reinit() { *this = GameRecord(); }

void GameRecord::resetGame() {
    game.numBlackBall = 3;
    game.lastChance = 3;
    game.numLevel = 1;
    game.xBonus = 1;
    level.numActiveBall = 6;
    level.numShoot = 0;
    level.numDoubleShoot = 0;
    level.numBlackBallContact = 0;
    game.starPocket = 0;
    game.starCont = 0;
    // score20 is the top list's entry threshold, not the game's: it holds
    // from the list's last reading through the game.
    top.bestRecord = 0;
    game.numDouble = 0;
    game.numNewRecord = 0;
    game.myScore = 0;
    game.myScoreStat = 0;
    game.randomStar = false;
    level.firstShoot = false;
    level.onPauseMenu = false;
    holds.onShoot = false;
    holds.onEffectScore = false;
    level.endLevel = false;
    holds.onPower = false;
    game.onSave = false;
    holds.onPause = true;
    // A new array, not a cleared one: a snapshot may still refer to the old scores.
    game.levelStat = std::make_shared<LevelScores>();
}

void GameRecord::setDiff() {
    if (settings.isDiff < 0 || settings.isDiff >= levelTables::difficultyCount) return;
    levels.setHelpPause = true;
    levels.onCenter = settings.isDiff == 0;
    levels.targetRadius = levelTables::targetRadius[settings.isDiff];
    levels.chance = levelTables::chance[settings.isDiff];
    levels.maxBonus = levelTables::maxBonus;
    levels.priceBall = levelTables::priceBall[settings.isDiff];
    levels.winBonus = levelTables::winBonus[settings.isDiff];
}

void GameRecord::setTypeGame(int type) {
    switch (type) {
        case levelTables::typeAlternate:
        case levelTables::typeAlternateToo:
            levels.gameType = levelTables::gameTypeAlternate;
            break;
        case levelTables::typeAllDouble:
            levels.gameType = levelTables::gameTypeAllDouble;
            break;
        case levelTables::typeAllTarget:
            levels.gameType = levelTables::gameTypeAllTarget;
            break;
        case levelTables::typeRandom:
            for (std::size_t i = 1; i < levels.gameType.size(); ++i) {
                // r in 51..99 is Target: 49 of 100.
                int r = platform::random::range(0, 100);
                levels.gameType[i] = r > 50 ? levelTables::bonusTarget : levelTables::bonusDouble;
                // The first two levels and the last two always show both types.
                if (i == 2) levels.gameType[2] = opposite(levels.gameType[1]);
                if (i == 7) levels.gameType[7] = opposite(levels.gameType[6]);
            }
            break;
        default:
            break;
    }
    settings.typeGame = type;
}

void GameRecord::setLanguage(int language) { texts.myText = language != 0 ? texts.myTextRus : texts.myTextEng; }

void GameRecord::saveGame() {
    // The order is the saved-game file's, and SavedGame keeps it.
    snapshot.masInt.clear();
    for (auto field : savedGame::kIntFields) snapshot.masInt.push_back(field(*this));
    snapshot.masBool.clear();
    for (auto field : savedGame::kBoolFields) snapshot.masBool.push_back(field(*this));
    snapshot.levelStatSave = game.levelStat;
}

void GameRecord::contGame() {
    // Without a whole snapshot there is nothing to resume; leave the game as it is.
    if (snapshot.masInt.size() != savedGame::kIntFields.size() ||
        snapshot.masBool.size() != savedGame::kBoolFields.size() || !snapshot.levelStatSave)
        return;
    // score20 travels with the snapshot but stays the top list's, as the menu
    // read it just before: a saved copy may be older than the list.
    for (size_t i = 0; i < snapshot.masInt.size(); ++i)
        if (savedGame::kIntFields[i] != savedGame::score20) savedGame::kIntFields[i](*this) = snapshot.masInt[i];
    for (size_t i = 0; i < savedGame::kRestoredBools; ++i) savedGame::kBoolFields[i](*this) = snapshot.masBool[i];
    // A snapshot read from a file may hold anything: keep the level and the star
    // pocket inside the tables they index.
    game.numLevel = std::clamp(game.numLevel, 1, tuning.maxNumLevel);
    game.starPocket = std::clamp(game.starPocket, 0, 6);
    game.levelStat = snapshot.levelStatSave;
}
