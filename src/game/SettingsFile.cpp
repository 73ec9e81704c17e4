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
std::string settingsLine() {
    using platform::format::boolean;
    using platform::format::integer;
    auto& b = GameRecord::get();
    return integer(b.settings.isDiff) + "&" + integer(b.settings.isLang) + "&" + boolean(b.settings.isSound) + "&" +
           boolean(b.settings.isMusic) + "&" + integer(b.settings.contWin) + "&" + integer(b.settings.contPlay) + "&" +
           boolean(b.settings.onRate) + "&" + integer(b.settings.onLogin) + "&" + integer(b.settings.typeGame) + "&" +
           integer(b.settings.typeGameContinue);
}

bool writeSettings(const std::string& fullPath) { return platform::files::writeText(fullPath, settingsLine() + "\n"); }

bool save() { return writeSettings(platform::files::path(GameRecord::get().names.fileVar)); }

void saveOnLeave() {
    if (GameRecord::get().settings.settingsRead) save();
}

bool applySettingsLine(const std::string& line) {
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
    auto& b = GameRecord::get();
    b.settings.isDiff = std::clamp(*diff, 0, levelTables::difficultyCount - 1);
    b.settings.isLang = *lang != 0 ? 1 : 0;
    b.settings.isSound = *sound;
    b.settings.isMusic = *music;
    b.settings.contWin = limits::count(*wins);
    b.settings.contPlay = limits::count(*plays);
    b.settings.onRate = *rate;
    b.settings.onLogin = *login == 1 ? 1 : 0;
    b.settings.typeGame = *type >= levelTables::typeAlternate && *type <= levelTables::typeAlternateToo
                     ? *type
                     : levelTables::typeAlternate;
    b.settings.typeGameContinue =
        *typeCont == levelTables::bonusDouble || *typeCont == levelTables::bonusTarget ? *typeCont : 0;
    return true;
}

}  // namespace settingsFile
