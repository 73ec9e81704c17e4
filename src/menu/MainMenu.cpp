/*
 * Moves the player between the menu's windows and starts the game. Each window is a slot of
 * arrMenu, its index being the zone; numZone is the current zone and onPauseMenu locks navigation
 * during a change. selectZone slides the old window out and hands over to newZone, which slides
 * the next one in, while selectZoneFast swaps them at once. Choices are written to Balance, and
 * messages to myRecord have them saved.
 */
#include "menu/MainMenu.h"

#include <algorithm>

#include "persist/MyRecord.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "state/Balance.h"
#include "state/LevelTables.h"

using platform::GameObject;

namespace {

constexpr int kTableScene = 2;
// Joined to privacyBase as it stands; the slash between the two comes from here.
constexpr const char* kPrivacyPath = "/Privacy_Policy/privacy_policy_Velmora.html";

// This and the three helpers below skip a null object, so a part that is not wired up is simply
// left out.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto t = o->get<platform::Text>()) t->text = text;
}

void place(GameObject* o, float x) {
    if (o) o->setLocalPosition(platform::Vec2{x, 0});
}

void send(GameObject* o, const char* op, const platform::Value& arg = {}) {
    if (o) o->send(op, arg);
}

}  // namespace

void MainMenu::start() {
    auto& b = Balance::get();
    auto& app = platform::engine().app;
    app.vSyncCount = 0;
    app.targetFrameRate = b.framrate;

    // The order fixes the zone numbers used below: 0 loading, 1 general menu, 2 exit, 3 settings,
    // 8 local rating, 9 rating menu, 10 the rating question, 13 game choice. Slot 12 is empty, and
    // validZone refuses it.
    arrMenu = {loading,    generalMenu, exitMenu,   settings, language, resetmenu, difficulty,
               statistic,  localrating, ratingmenu, rateSend, helpObj,  nullptr,   selectGame};
    place(loading, 0);
    show(krestik, false);
    show(setting, false);
    show(backBut, false);
    numZone = 0;

    platform::invoke(*this, "startMusic", 1.0f);
    onPauseMenu = false;
    b.onPause = false;
    show(contgame, false);
    show(contgamefon, true);
    reLoadvar();

    // With onSave set the menu opens on the local rating, otherwise on the general menu; either
    // way the loading window stays for the first second.
    if (b.onSave) {
        platform::invoke(*this, "setlocalRaitng", 1.0f);
        platform::invoke(*this, "startPauseOnsave", 1.0f);
    } else {
        platform::invoke(*this, "startPause", 1.0f);
    }
    setText(ver, b.nVer);
    // The loading window gets the version only until startPause or startPauseOnsave has set
    // onStartAppLoad.
    if (!b.onStartAppLoad) setText(verLoad, b.nVer);
    show(LogoutButtonfon, false);
}

void MainMenu::update() {
    if (platform::engine().input.keyDown(platform::Key::Escape)) setBack();
}

// ---- Windows and navigation --------------------------------------------------

bool MainMenu::validZone(int z) const {
    // The range is tested before the slot is read, so a bad number never indexes the array.
    return z >= 0 && z < kZones && arrMenu[static_cast<size_t>(z)] != nullptr;
}

// Slides the current window off to one side and then brings window z in from the other. The lock
// taken here is held until newZone's slide ends; a call made meanwhile is dropped, not queued.
void MainMenu::selectZone(int z) {
    if (onPauseMenu || !validZone(z)) return;
    show(krestik, false);
    show(setting, false);
    show(backBut, false);
    onPauseMenu = true;
    // numZone changes only once the old window is out. newZone is called by name without an
    // argument and finds its target there.
    auto slidOut = [this, z] {
        numZone = z;
        place(arrMenu[static_cast<size_t>(z)], kOffScreen);
        platform::invoke(*this, "newZone", kGapSeconds);
    };
    // With no current window there is nothing to slide, and the second half begins at once.
    GameObject* current = validZone(numZone) ? arrMenu[static_cast<size_t>(numZone)] : nullptr;
    if (current) platform::tween::moveLocalX(*current, -kOffScreen, kSlideSeconds, platform::Ease::OutCubic, 0, slidOut);
    else slidOut();
}

void MainMenu::newZone() {
    GameObject* next = validZone(numZone) ? arrMenu[static_cast<size_t>(numZone)] : nullptr;
    // Runs at the end of the slide: only now is navigation free again and do the buttons of the
    // new zone appear.
    auto slidIn = [this] {
        onPauseMenu = false;
        buttonRule();
    };
    if (next) platform::tween::moveLocalX(*next, 0, kSlideSeconds, platform::Ease::OutCubic, 0, slidIn);
    else slidIn();
}

void MainMenu::selectZoneFast(int z) {
    if (onPauseMenu || !validZone(z)) return;
    onPauseMenu = true;
    show(krestik, false);
    show(setting, false);
    show(backBut, false);
    // The old window goes aside before the new one is placed. When z is already the current zone
    // this order matters: the window moves away and straight back to 0, and stays visible.
    if (validZone(numZone)) place(arrMenu[static_cast<size_t>(numZone)], kOffScreen);
    numZone = z;
    place(arrMenu[static_cast<size_t>(z)], 0);
    buttonRule();
    onPauseMenu = false;
}

// Zone 1 shows krestik and setting, zones 0 and 2 show none of the three, and the others show
// krestik and backBut.
void MainMenu::buttonRule() {
    bool main = numZone == 1;
    bool bare = numZone == 0 || numZone == 2;
    show(krestik, !bare);
    show(setting, main);
    show(backBut, !bare && !main);
}

void MainMenu::setBack() {
    if (onPauseMenu) return;
    auto& b = Balance::get();
    switch (numZone) {
        case 1: selectZone(2); break;
        case 2: case 3: case 9: case 11: case 13: selectZone(1); break;
        case 4: case 5: case 6: selectZone(3); break;
        case 7: selectZone(8); break;
        case 8:
            if (b.onSave) {
                // The question comes after a won game once contWin has reached contWinMax, unless
                // onRate is set. With contWinMax at 3, contWin at 2 leads to the general menu and
                // 3 leads to the question.
                bool askRate = b.onWin && b.contWin >= b.contWinMax && !b.onRate;
                selectZone(askRate ? 10 : 1);
                // Used up by this visit: the next time, back from the local rating leads to the
                // rating menu.
                b.onSave = false;
            } else {
                selectZone(9);
            }
            break;
        default: break;  // 0 and 10: back leads nowhere
    }
}

void MainMenu::startPause() {
    checkLogin();
    selectZoneFast(1);
    show(verLoad, false);
    Balance::get().onStartAppLoad = true;
}

// Does the work of startPause except choosing a window, since setlocalRaitng, scheduled for the
// same moment, does that.
void MainMenu::startPauseOnsave() {
    checkLogin();
    show(verLoad, false);
    Balance::get().onStartAppLoad = true;
}

void MainMenu::checkLogin() {
    if (!gPrating) return;
    if (auto btn = gPrating->get<platform::Button>()) btn->interactable = false;
}

// ---- Commands ----------------------------------------------------------------

void MainMenu::startGame() {
    if (onPauseMenu) return;
    auto& b = Balance::get();
    musicFadeStart();
    b.onContinue = false;
    b.onWin = false;
    send(myRecord, "resetSave");
    send(myRecord, "saveVar");
    // Covers the second until the scene loads with the loading window. The slide also takes the
    // lock, so a second press during it is dropped by the check at the top.
    selectZone(0);
    b.typeGameContinue = 0;
    platform::invoke(*this, "nextScene", 1.0f);
    b.blockTopSend = false;
}

void MainMenu::startContGame() {
    if (onPauseMenu) return;
    auto& b = Balance::get();
    musicFadeStart();
    send(myRecord, "resetSave");
    b.onWin = false;
    send(myRecord, "saveVar");
    selectZone(0);
    b.setTypeGame(b.typeGame);
    // The continued level keeps the bonus type it had; a value from a damaged
    // settings file that is no bonus type is not put into the table.
    bool knownType = b.typeGameContinue == levelTables::bonusDouble || b.typeGameContinue == levelTables::bonusTarget;
    // The level is used as an index into gameType, so a number outside 1 to maxNumLevel writes
    // nothing.
    int level = b.numLevel;
    if (knownType && b.typeGame == levelTables::typeRandom && level >= 1 && level <= b.maxNumLevel)
        b.gameType[static_cast<size_t>(level)] = b.typeGameContinue;
    platform::invoke(*this, "nextScene", 1.0f);
    // The one flag that tells the two starts apart afterwards: set for a continued game, cleared
    // for a new one.
    b.blockTopSend = true;
}

void MainMenu::nextScene() { platform::engine().loadScene(kTableScene); }

void MainMenu::setGameType(int t) {
    Balance::get().setTypeGame(t);
    startGame();
}

void MainMenu::setDiff(int d) {
    auto& b = Balance::get();
    // A value outside 0 to 2 changes neither the pictures nor isDiff; Balance's own setDiff is
    // called in any case. For d = 1, dif1 gets the onActive picture and the other two get
    // offActive.
    if (d >= 0 && d <= 2) {
        GameObject* difs[3] = {dif0, dif1, dif2};
        for (int i = 0; i < 3; ++i) {
            if (!difs[i]) continue;
            if (auto img = difs[i]->get<platform::Image>()) img->picture = i == d ? onActive : offActive;
        }
        b.isDiff = d;
    }
    b.setDiff();
}

void MainMenu::setLanguage(int l) {
    if (onPauseMenu) return;
    auto& b = Balance::get();
    show(backBut, false);
    b.isLang = l;
    b.setLanguage(l);
    send(textObject, "setText", b.isLang);
    selectZone(3);
}

void MainMenu::setisLang() {
    auto& b = Balance::get();
    // Any language number but 0 selects the Russian text.
    b.myText = b.isLang != 0 ? b.myTextRus : b.myTextEng;
    send(textObject, "setText", b.isLang);
    b.setLanguage(b.isLang);
}

// Brings the widgets in line with the settings held in Balance, by passing the stored values
// through the same methods the buttons use.
void MainMenu::reLoadvar() {
    setDiff(Balance::get().isDiff);
    setMusic();
    setSound();
    setisLang();
}

void MainMenu::setMusic() { send(musicButton, Balance::get().isMusic ? "onSound" : "offSound"); }

void MainMenu::setSound() { send(soundButton, Balance::get().isSound ? "onSound" : "offSound"); }

void MainMenu::startMusic() { send(musicManadger, "startMusic"); }

void MainMenu::muteMusic() { musicFadeStart(); }

// The fade runs as a sequence on gameObject, which therefore must not be null here.
void MainMenu::musicFadeStart() { platform::startSequence(*gameObject, musicFade()); }

// 0.92, 0.84, ... 0.04, 0: thirteen steps, one per frame.
platform::Task MainMenu::musicFade() {
    float vol = 1.0f;
    for (;;) {
        // After 0.04 the next step would be -0.04; the limit turns it into exactly 0, which is
        // sent once and then ends the loop.
        vol = std::max(0.0f, vol - kFadeStep);
        send(musicManadger, "musicVol", vol);
        if (vol <= 0) co_return;
        co_await platform::nextFrame();
    }
}

void MainMenu::setResetAll() {
    if (onPauseMenu) return;
    show(backBut, false);
    // The reset is sent before the slide begins, so the local rating comes in after it.
    send(myRecord, "resetAllRaiting");
    selectZone(8);
}

void MainMenu::setResetW3() {
    if (onPauseMenu) return;
    show(backBut, false);
    send(myRecord, "resetRaitingW3");
    selectZone(8);
}

void MainMenu::setlocalRaitng() {
    if (onPauseMenu) return;
    show(backBut, false);
    selectZone(8);
}

void MainMenu::setRate() {
    auto& b = Balance::get();
    // onRate keeps setBack from asking again; it is set before saveVar is sent so that the save
    // finds it.
    b.onRate = true;
    b.contWin = 0;
    platform::engine().app.openUrl(platform::Settings::get().storeLink);
    send(myRecord, "saveVar");
    selectZone(1);
}

// Only puts the question off: contWin starts again from 0, and setBack asks once it has reached
// contWinMax anew.
void MainMenu::noRate() {
    auto& b = Balance::get();
    b.onRate = false;
    b.contWin = 0;
    send(myRecord, "saveVar");
    selectZone(1);
}

void MainMenu::setPP() { platform::engine().app.openUrl(platform::Settings::get().privacyBase + kPrivacyPath); }

void MainMenu::quitApp() {
    // The loading window is put up at once and stays for half a second before the save and the
    // exit begin.
    selectZoneFast(0);
    platform::invoke(*this, "setQuit", 0.5f);
}

void MainMenu::setQuit() {
    // A missing object and an object without a MyRecord both give null, and both take the direct
    // way out.
    MyRecord* rec = myRecord ? myRecord->get<MyRecord>() : nullptr;
    if (rec) rec->saveVarQuit();
    else platform::engine().app.quit();  // nothing to save through: still leave
}

void MainMenu::oncontBut() {
    bool on = Balance::get().onContinue;
    show(contgame, on);
    show(contgamefon, !on);
}

void MainMenu::showLiderBoard() {
    // The loading window stands for half a second before the rating menu replaces it.
    selectZoneFast(0);
    platform::invoke(*this, "showLiderBoardPause", 0.5f);
}

void MainMenu::showLiderBoardPause() { selectZoneFast(9); }

void MainMenu::loginGPpause() {
    selectZoneFast(0);
    platform::invoke(*this, "loginGP", 0.3f);
}

// No login is made: the loading window stays for 0.3 + 0.5 seconds in all, then setButAct disables
// the rating button and opens the rating menu.
void MainMenu::loginGP() { platform::invoke(*this, "setButAct", 0.5f); }

void MainMenu::setButAct() {
    checkLogin();
    selectZoneFast(9);
}

// Leads straight to the general menu without a slide; while another change is running it does
// nothing.
void MainMenu::setVideo() { selectZoneFast(1); }
