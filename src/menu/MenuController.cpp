/*
 * Shows the menu as windows of which one, numZone, is in place while the others wait off screen.
 * selectZone() slides from one to the next in two steps, with newZone() as the second, and
 * selectZoneFast() swaps them at once. Both ignore calls while onPauseMenu is set, and most
 * commands check it too, so a tap during a slide changes nothing. start() shows the loading window
 * and picks the first real one a second later. The commands that start a game save through
 * topList, go to the loading window and load the table scene after a delay.
 */
#include "game/SceneIds.h"
#include "menu/MenuZones.h"
#include "menu/MenuController.h"

#include <algorithm>

#include "menu/DailyTable.h"
#include "menu/TopList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "game/BuildSettings.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "game/DealtSeeds.h"
#include "game/GameRecord.h"
#include "game/SettingsFile.h"
#include "game/LevelTables.h"
#include "game/WatchedGame.h"
#include "game/WorldRating.h"

using platform::show;
using platform::setText;

using platform::GameObject;

namespace {

constexpr const char* kPrivacyPath = "/Privacy_Policy/privacy_policy_Velmora.html";

void place(GameObject* o, float x) {
    if (o) o->setLocalPosition(platform::Vec2{x, 0});
}

void send(GameObject* o, const char* op, const platform::Value& arg = {}) {
    if (o) o->send(op, arg);
}

}  // namespace

void MenuController::start() {
    auto& b = GameRecord::get();
    auto& app = platform::engine().app;
    app.targetFrameRate = b.run.frameRate;

    // The place in this list is the zone number that selectZone() takes, so the order must match
    // the menuZone constants. A window that is not set leaves a null, which validZone() turns
    // down.
    arrMenu = {loading,    generalMenu, exitMenu,   settings, language, resetmenu, difficulty,
               statistic,  localrating, ratingmenu, rateSend, helpObj,  worldrating, selectGame};
    place(loading, 0);
    show(closeCross, false);
    show(setting, false);
    show(backBut, false);
    // Slot 0 is the loading window just placed at 0, so the first change of zone moves that one
    // away.
    numZone = 0;

    platform::invoke(*this, "startMusic", 1.0f);
    // Cleared before the delayed calls below, which would otherwise be ignored by selectZone() and
    // selectZoneFast().
    onPauseMenu = false;
    b.holds.onPause = false;
    show(contgame, false);
    show(continueGameShadow, true);
    reloadSettings();

    if (backFromWatching && worldrating) {
        platform::invoke(*this, "startPauseWorld", 1.0f);
    } else if (b.game.onSave) {
        // showLocalRating() does the slide, and startPauseOnsave() only the rest of the opening
        // work. onSave stays set until setBack() leaves the local rating, as it decides where back
        // leads.
        platform::invoke(*this, "showLocalRating", 1.0f);
        platform::invoke(*this, "startPauseOnsave", 1.0f);
    } else {
        platform::invoke(*this, "startPause", 1.0f);
    }
    setText(ver, b.run.nVer);
    // The version on the loading window is set only until the menu has opened once: the startPause
    // methods set onStartAppLoad.
    if (!b.run.onStartAppLoad) setText(verLoad, b.run.nVer);
    show(logoutShadow, false);
}

void MenuController::update() {
    if (platform::engine().input.keyDown(platform::Key::Escape)) setBack();
    // Seeds for the next rated games are asked for here, where nothing is played.
    if (worldRating::enabled()) dealtSeeds::askInMenu();
}

// ---- Windows and navigation --------------------------------------------------

bool MenuController::validZone(int z) const {
    return z >= 0 && z < kZones && arrMenu[static_cast<size_t>(z)] != nullptr;
}

// Slides the current window out to the left, puts the new one at the right edge and has newZone()
// bring it in after a short gap. onPauseMenu stays set through both slides and is cleared at the
// end of the second.
void MenuController::selectZone(int z) {
    if (onPauseMenu || !validZone(z)) return;
    show(closeCross, false);
    show(setting, false);
    show(backBut, false);
    onPauseMenu = true;
    // Captures z by value, as it runs after selectZone() has returned. numZone changes only here,
    // so until the slide is over it still names the window that is leaving.
    auto slidOut = [this, z] {
        numZone = z;
        place(arrMenu[static_cast<size_t>(z)], kOffScreen);
        platform::invoke(*this, "newZone", kGapSeconds);
    };
    // With no window to move out there is no slide to wait for, and the second step is prepared
    // directly.
    GameObject* current = validZone(numZone) ? arrMenu[static_cast<size_t>(numZone)] : nullptr;
    if (current)
        platform::tween::moveLocalX(*current, -kOffScreen, kSlideSeconds, platform::Ease::OutCubic, 0, slidOut);
    else slidOut();
}

// Called by name after the gap and without an argument, so it takes its target from numZone. The
// buttons come back only once the window has arrived.
void MenuController::newZone() {
    GameObject* next = validZone(numZone) ? arrMenu[static_cast<size_t>(numZone)] : nullptr;
    auto slidIn = [this] {
        onPauseMenu = false;
        buttonRule();
    };
    if (next) platform::tween::moveLocalX(*next, 0, kSlideSeconds, platform::Ease::OutCubic, 0, slidIn);
    else slidIn();
}

void MenuController::selectZoneFast(int z) {
    if (onPauseMenu || !validZone(z)) return;
    onPauseMenu = true;
    show(closeCross, false);
    show(setting, false);
    show(backBut, false);
    // The old window is moved away before the new one is placed. When both are the same zone, the
    // second move wins and the window stays on screen.
    if (validZone(numZone)) place(arrMenu[static_cast<size_t>(numZone)], kOffScreen);
    numZone = z;
    place(arrMenu[static_cast<size_t>(z)], 0);
    buttonRule();
    onPauseMenu = false;
}

// Sets the three corner buttons for the zone in numZone. The main window gets the cross and the
// settings button, help gets the cross and the back arrow, the rating request the cross alone, and
// loading and exit none.
void MenuController::buttonRule() {
    bool main = numZone == menuZone::kMain;
    bool bare = numZone == menuZone::kLoading || numZone == menuZone::kExit;
    // No arrow where back leads nowhere (setBack's default).
    bool backLeadsNowhere = numZone == menuZone::kRateSend;
    show(closeCross, !bare);
    show(setting, main);
    show(backBut, !bare && !main && !backLeadsNowhere);
}

void MenuController::setBack() {
    // Checked here as well as in selectZone(), because the local rating case also clears onSave,
    // which must not happen without the move.
    if (onPauseMenu) return;
    auto& b = GameRecord::get();
    switch (numZone) {
        case menuZone::kMain: selectZone(menuZone::kExit); break;
        case menuZone::kExit:
        case menuZone::kSettings:
        case menuZone::kRatingMenu:
        case menuZone::kHelp:
        case menuZone::kSelectGame: selectZone(menuZone::kMain); break;
        case menuZone::kLanguage:
        case menuZone::kResetRating:
        case menuZone::kDifficulty: selectZone(menuZone::kSettings); break;
        case menuZone::kLineChart: selectZone(menuZone::kLocalRating); break;
        case menuZone::kWorldRating: selectZone(menuZone::kRatingMenu); break;
        case menuZone::kLocalRating:
            if (b.game.onSave) {
                // The request to rate comes only after a win, with enough counted wins and no
                // rating given yet. With contWinMax at 3, a contWin of 2 leads to the main window
                // and 3 to the request.
                bool askRate = b.game.onWin && b.settings.contWin >= b.tuning.contWinMax && !b.settings.onRate;
                selectZone(askRate ? menuZone::kRateSend : menuZone::kMain);
                // Cleared after use: the next time back is pressed on the local rating it leads to
                // the rating menu.
                b.game.onSave = false;
            } else {
                selectZone(menuZone::kRatingMenu);
            }
            break;
        default: break;  // loading and the rating request: back leads nowhere
    }
}

void MenuController::startPause() {
    checkLogin();
    selectZoneFast(menuZone::kMain);
    show(verLoad, false);
    GameRecord::get().run.onStartAppLoad = true;
}

// Moves no window itself, since showLocalRating() is called after the same delay and slides to the
// list.
void MenuController::startPauseOnsave() {
    checkLogin();
    show(verLoad, false);
    GameRecord::get().run.onStartAppLoad = true;
}

void MenuController::startPauseWorld() {
    checkLogin();
    // The table the watched game was tapped on.
    auto daily = worldrating ? worldrating->get<DailyTable>() : nullptr;
    // Any day at all opens the Today tab, which asks for the current UTC day and not for the day
    // stored with the watched game. Without a DailyTable the all-time table is opened.
    if (daily && !watchedGame::listDay().empty())
        daily->showToday();
    else
        send(worldrating, "showWorldTop");
    selectZoneFast(menuZone::kWorldRating);
    show(verLoad, false);
    GameRecord::get().run.onStartAppLoad = true;
}

void MenuController::checkLogin() {
    if (!leaderBoardButton) return;
    // The online rating is there only with a rating host.
    if (auto btn = leaderBoardButton->get<platform::Button>()) btn->interactable = worldRating::enabled();
}

// ---- Commands ----------------------------------------------------------------

void MenuController::startGame() {
    // Tested before a seed is dealt, so that a tap during a slide deals none; launchNewGame()
    // makes no such test.
    if (onPauseMenu) return;
    // A kept dealt seed makes it a rated game; with none it is an offline one.
    dealtSeeds::dealNextGame();
    launchNewGame();
}

void MenuController::startDailyGame() {
    auto& b = GameRecord::get();
    // The pause is tested first, so no seed is dealt during a slide. If none can be dealt for this
    // difficulty, the menu stays as it is.
    if (onPauseMenu || !dealtSeeds::dealDailyGame(b.settings.isDiff)) return;
    // The day's table is one for everyone: its level types are its seed's too.
    b.setTypeGame(levelTables::typeRandom);
    launchNewGame();
}

// The shared end of both ways to start a new game. The caller must have checked onPauseMenu and
// dealt the seed, as everything here runs without a test.
void MenuController::launchNewGame() {
    auto& b = GameRecord::get();
    musicFadeStart();
    b.game.onContinue = false;
    b.game.onWin = false;
    send(topList, "resetSave");
    send(topList, "saveVar");
    selectZone(menuZone::kLoading);
    b.settings.typeGameContinue = 0;
    // The delay leaves time for the music fade and the change of window before the scene is
    // replaced.
    platform::invoke(*this, "nextScene", 1.0f);
    // A new game clears this flag and a continued one sets it.
    b.run.blockTopSend = false;
}

void MenuController::startContGame() {
    if (onPauseMenu) return;
    auto& b = GameRecord::get();
    musicFadeStart();
    send(topList, "resetSave");
    b.game.onWin = false;
    send(topList, "saveVar");
    selectZone(menuZone::kLoading);
    // Comes before the write to gameType below, so that the kept bonus type is the last word for
    // the continued level.
    b.setTypeGame(b.settings.typeGame);
    // The continued level keeps the bonus type it had; a value from a damaged
    // settings file that is no bonus type is not put into the table.
    bool knownType = b.settings.typeGameContinue == levelTables::bonusDouble ||
                     b.settings.typeGameContinue == levelTables::bonusTarget;
    int level = b.game.numLevel;
    // The level is used as an index, so it is checked against 1 and maxNumLevel first. Continuing
    // level 7 with bonusTarget writes slot 7 and leaves the other levels alone.
    if (knownType && b.settings.typeGame == levelTables::typeRandom && level >= 1 && level <= b.tuning.maxNumLevel)
        b.levels.gameType[static_cast<size_t>(level)] = b.settings.typeGameContinue;
    platform::invoke(*this, "nextScene", 1.0f);
    b.run.blockTopSend = true;
}

void MenuController::nextScene() { platform::engine().loadScene(game::scene::kTable); }

void MenuController::setGameType(int t) {
    GameRecord::get().setTypeGame(t);
    startGame();
}

void MenuController::setDiff(int d) {
    auto& b = GameRecord::get();
    bool changed = false;
    // A value outside 0 to 2 leaves the pictures and the stored difficulty as they are, and
    // setDiff() on the record then runs with the old one.
    if (d >= 0 && d <= 2) {
        GameObject* difs[3] = {dif0, dif1, dif2};
        for (int i = 0; i < 3; ++i) {
            if (!difs[i]) continue;
            if (auto img = difs[i]->get<platform::Image>()) img->picture = i == d ? onActive : offActive;
        }
        changed = b.settings.isDiff != d;
        b.settings.isDiff = d;
    }
    b.setDiff();
    // Saved only on a real change: reloadSettings() passes the stored value back in at each start
    // of the menu, which then writes no file.
    if (changed) settingsFile::save();
}

void MenuController::setLanguage(int l) {
    if (onPauseMenu) return;
    auto& b = GameRecord::get();
    show(backBut, false);
    bool changed = b.settings.isLang != l;
    b.settings.isLang = l;
    b.setLanguage(l);
    if (changed) settingsFile::save();
    // Sent after the record has changed language, so that the texts are set from the new one.
    send(textObject, "setText", b.settings.isLang);
    selectZone(menuZone::kSettings);
}

// Applies the stored language without saving it or moving a window, which is what reloadSettings()
// needs while the menu is still opening. Any value but 0 picks the Russian texts.
void MenuController::setLanguageFromLocale() {
    auto& b = GameRecord::get();
    b.texts.myText = b.settings.isLang != 0 ? b.texts.myTextRus : b.texts.myTextEng;
    send(textObject, "setText", b.settings.isLang);
    b.setLanguage(b.settings.isLang);
}

void MenuController::reloadSettings() {
    setDiff(GameRecord::get().settings.isDiff);
    setMusic();
    setSound();
    setLanguageFromLocale();
}

void MenuController::setMusic() { send(musicButton, GameRecord::get().settings.isMusic ? "onSound" : "offSound"); }

void MenuController::setSound() { send(soundButton, GameRecord::get().settings.isSound ? "onSound" : "offSound"); }

void MenuController::startMusic() { send(musicPlayer, "startMusic"); }

void MenuController::muteMusic() { musicFadeStart(); }

void MenuController::musicFadeStart() { platform::startSequence(*gameObject, musicFade()); }

// 0.92, 0.84, ... 0.04, 0: thirteen steps, one per frame.
platform::Task MenuController::musicFade() {
    float vol = 1.0f;
    for (;;) {
        // Held at 0 so that the last step, 0.04 less 0.08, gives silence and not a negative
        // volume. The volume is sent before the test, so the player does receive the 0.
        vol = std::max(0.0f, vol - kFadeStep);
        send(musicPlayer, "musicVol", vol);
        if (vol <= 0) co_return;
        co_await platform::nextFrame();
    }
}

void MenuController::setResetAll() {
    if (onPauseMenu) return;
    show(backBut, false);
    // The lists are cleared before the slide begins, and the window the player is taken to is the
    // local rating itself.
    send(topList, "resetAllRatings");
    selectZone(menuZone::kLocalRating);
}

void MenuController::setResetW3() {
    if (onPauseMenu) return;
    show(backBut, false);
    send(topList, "resetAllRatingsW3");
    selectZone(menuZone::kLocalRating);
}

void MenuController::showLocalRating() {
    if (onPauseMenu) return;
    show(backBut, false);
    selectZone(menuZone::kLocalRating);
}

void MenuController::showWorldRating() {
    if (onPauseMenu || !worldRating::enabled() || !worldrating) return;
    // Asked for before the slide, so the answer can already be on its way while the window moves
    // in.
    send(worldrating, "showWorldTop");
    selectZone(menuZone::kWorldRating);
}

void MenuController::setRate() {
    auto& b = GameRecord::get();
    // With onRate set, setBack() no longer leads to the rating request.
    b.settings.onRate = true;
    b.settings.contWin = 0;
    platform::engine().app.openUrl(game::BuildSettings::get().storeLink);
    send(topList, "saveVar");
    selectZone(menuZone::kMain);
}

void MenuController::noRate() {
    auto& b = GameRecord::get();
    // Left unset, so the request can come again once contWin has climbed from 0 back to
    // contWinMax.
    b.settings.onRate = false;
    b.settings.contWin = 0;
    send(topList, "saveVar");
    selectZone(menuZone::kMain);
}

void MenuController::openPrivacyPolicy() {
    platform::engine().app.openUrl(game::BuildSettings::get().privacyBase + kPrivacyPath);
}

// The loading window is put up at once, and the half second lets it be drawn before the saving and
// leaving begin.
void MenuController::quitApp() {
    selectZoneFast(menuZone::kLoading);
    platform::invoke(*this, "setQuit", 0.5f);
}

void MenuController::setQuit() {
    // Looked up as a component instead of sent as an operation, because a missing TopList has to
    // be noticed here for the app to quit all the same.
    TopList* rec = topList ? topList->get<TopList>() : nullptr;
    if (rec) rec->saveVarQuit();
    else platform::engine().app.quit();  // nothing to save through: still leave
}

// Exactly one of the button and its shadow is shown.
void MenuController::continueButtonState() {
    bool on = GameRecord::get().game.onContinue;
    show(contgame, on);
    show(continueGameShadow, !on);
}

void MenuController::showLeaderBoard() {
    selectZoneFast(menuZone::kLoading);
    platform::invoke(*this, "showLeaderBoardPause", 0.5f);
}

void MenuController::showLeaderBoardPause() { selectZoneFast(menuZone::kRatingMenu); }

// Goes to setButAct() by way of loginGP(), 0.3 and then 0.5 seconds, so the loading window stays
// for about 0.8 seconds before the rating menu opens.
void MenuController::loginGPpause() {
    selectZoneFast(menuZone::kLoading);
    platform::invoke(*this, "loginGP", 0.3f);
}

void MenuController::loginGP() { platform::invoke(*this, "setButAct", 0.5f); }

void MenuController::setButAct() {
    checkLogin();
    selectZoneFast(menuZone::kRatingMenu);
}

void MenuController::setVideo() { selectZoneFast(menuZone::kMain); }
