#include "game/SettingsFile.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Files.h"
#include "platform/Format.h"
#include "game/GameRecord.h"
#include "game/LevelTables.h"
#include "game/Limits.h"

namespace settingsFile {
std::string settingsLine(const GameRecord::Settings& s) {
    using platform::format::boolean;
    using platform::format::integer;
    return integer(s.isDiff) + "&" + integer(s.isLang) + "&" + boolean(s.isSound) + "&" + boolean(s.isMusic) + "&" +
           integer(s.contWin) + "&" + integer(s.contPlay) + "&" + boolean(s.onRate) + "&" + integer(s.onLogin) + "&" +
           integer(s.typeGame) + "&" + integer(s.typeGameContinue);
}

bool writeSettings(const std::string& fullPath) {
    return platform::files::writeText(fullPath, settingsLine(GameRecord::get().settings) + "\n");
}

bool save() { return writeSettings(platform::files::path(GameRecord::get().names.fileVar)); }

void saveOnLeave() {
    if (GameRecord::get().settings.settingsRead) save();
}

bool applySettingsLine(const std::string& line, GameRecord::Settings& s) {
    using platform::format::parseBool;
    using platform::format::parseInt;
    auto f = platform::format::split(line, '&');
    if (f.size() < 10) return false;
    // Parse every field before storing any, so a bad line keeps the current settings.
    auto diff = parseInt(f[0]), lang = parseInt(f[1]);
    auto sound = parseBool(f[2]), music = parseBool(f[3]);
    auto wins = parseInt(f[4]), plays = parseInt(f[5]);
    auto rate = parseBool(f[6]);
    auto login = parseInt(f[7]), type = parseInt(f[8]), typeCont = parseInt(f[9]);
    if (!diff || !lang || !sound || !music || !wins || !plays || !rate || !login || !type || !typeCont) return false;
    // Every value is brought into its range here, so the record (and the file
    // written back from it) never holds a difficulty the tables do not have or
    // a count that overflows when the game adds to it.
    s.isDiff = std::clamp(*diff, 0, levelTables::difficultyCount - 1);
    s.isLang = *lang != 0 ? 1 : 0;
    s.isSound = *sound;
    s.isMusic = *music;
    s.contWin = limits::count(*wins);
    s.contPlay = limits::count(*plays);
    s.onRate = *rate;
    s.onLogin = *login == 1 ? 1 : 0;
    s.typeGame = *type >= levelTables::typeAlternate && *type <= levelTables::typeAlternateToo
                     ? *type
                     : levelTables::typeAlternate;
    s.typeGameContinue = *typeCont == levelTables::bonusDouble || *typeCont == levelTables::bonusTarget ? *typeCont : 0;
    return true;
}

}  // namespace settingsFile
