// The menu scene: start-up, window switches, the back rule, guarded commands,
// the music fade, the difficulty marks and the labels of every button.
#include <gtest/gtest.h>

#include <functional>

#include <cstdio>

#include <string>
#include <vector>

#include "game/SceneIds.h"
#include "menu/MenuController.h"
#include "menu/MenuZones.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "game/BuildSettings.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "platform/Files.h"
#include "platform/Picture.h"
#include "support/Harness.h"
#include "game/Version.h"

namespace {

using platform::GameObject;

// Listens on the music player's object for the fade's volume steps.
struct VolumeLog {
    std::vector<float> steps;
    void musicVol(float v) { steps.push_back(v); }
    // The message arrives by name, so the entry here must be spelt as the fade sends it; otherwise
    // steps stays empty.
    static constexpr auto operations = platform::ops(
        "musicVol", &VolumeLog::musicVol);
};

// Runs the real menu scene rather than a hand-made one. Tests that depend on saved settings or
// flags change GameRecord first and call open() after, because the menu reads them as it starts.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed date keeps anything the menu derives from today the same on each run.
        platform::format::pinToday(platform::format::Date{2026, 7, 4});
        scenes::registerScenes();
    }
    // The pinned date is global state that outlives the fixture, so it is released for the tests
    // that follow.
    void TearDown() override { platform::format::pinToday(std::nullopt); }
    void open() {
        h.engine().loadSceneNow(game::scene::kMenu);
        // The main window appears one second after the load, so 1.2 s leaves the menu at rest in
        // zone 1. Until open() has run, m is null.
        h.run(1.2f);
        m = h.scene().find("mainMenu")->get<MenuController>();
    }
    // Longer than the 0.9 s of an animated switch, so guarded commands are accepted again
    // afterwards.
    void settle() { h.run(1.0f); }
    // Goes to zone z at once, as a command's jump would.
    void jump(int z) {
        m->selectZoneFast(z);
        // selectZoneFast is dropped while a switch runs. The check shows at once that a test
        // jumped too early, rather than letting it go on in the wrong window.
        ASSERT_EQ(m->numZone, z);
    }
    void back() {
        h.pressKey(platform::Key::Escape);
        h.step();
    }
    // Reads the object's own switch only; a hidden parent does not make this false.
    bool shown(const char* name) { return h.scene().find(name)->activeSelf(); }
    float x(GameObject* w) { return w->localPosition().x; }

    support::Harness h;
    MenuController* m = nullptr;
};

// The help pages' pictures are the largest the menu holds: building the menu
// does not wait for them, the help window's first showing draws them.
TEST_F(Menu, HelpPicturesAreDrawnWhenFirstShownNotWhenTheMenuIsBuilt) {
    // Empties the shared pictures first, so that nothing drawn earlier in the same process counts
    // here.
    platform::pictures::clear();
    open();
    for (const char* name : {"helpPicture01", "helpPicture04"}) {
        SCOPED_TRACE(name);
        auto picture = h.scene().find(name)->get<platform::Image>()->picture;
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->rgba.empty()) << "not drawn yet";
        // pixels() is what makes the drawing happen, so it must come after the check that rgba is
        // empty. The size is four bytes for each pixel.
        EXPECT_EQ(picture->pixels().size(), static_cast<size_t>(picture->width) * picture->height * 4);
    }
}

TEST_F(Menu, OpensOnTheMainWindowOneSecondAfterTheStartWithoutSliding) {
    // Does not use open(), which would run past the moment of interest: the menu is looked at
    // after 0.9 s and again after 1.05 s, on both sides of the one-second start.
    h.engine().loadSceneNow(game::scene::kMenu);
    h.run(0.9f);
    auto menu = h.scene().find("mainMenu")->get<MenuController>();
    EXPECT_EQ(menu->numZone, 0);
    EXPECT_FALSE(shown("krestik"));
    h.run(0.15f);
    EXPECT_EQ(menu->numZone, 1);
    // The window in use stands at x = 0 and the others wait 1000 units to a side.
    EXPECT_EQ(x(menu->generalMenu), 0);
    EXPECT_EQ(x(menu->loading), 1000);
    EXPECT_TRUE(shown("krestik"));
    EXPECT_TRUE(shown("setting"));
    EXPECT_FALSE(shown("backBut"));
    EXPECT_EQ(h.scene().find("ver")->get<platform::Text>()->text, game::kVersionText);
    EXPECT_TRUE(GameRecord::get().run.onStartAppLoad);
}

TEST_F(Menu, EveryLabelExistsWithItsTextAndFollowsTheLanguage) {
    open();
    auto& b = GameRecord::get();
    // Names and texts are parallel tables: label i must show text i. A name added without its
    // object in the scene fails here.
    for (size_t i = 0; i < textTables::menuCount; ++i) {
        const char* name = textTables::menuLabelNames[i];
        SCOPED_TRACE(name);
        auto o = h.scene().find(name);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->get<platform::Text>(), nullptr);
        EXPECT_EQ(o->get<platform::Text>()->text, b.texts.myTextMenuEng[i]);
    }
    // The labels beyond the fixed table follow the language too.
    auto& privacy = *h.scene().find("privacyPolicy")->get<platform::Text>();
    auto& loading = *h.scene().find("loadingText")->get<platform::Text>();
    EXPECT_EQ(privacy.text, "Privacy Policy");
    EXPECT_EQ(loading.text, "Loading...");
    // The language is chosen from zone 4, and choosing it starts a window switch of its own. The
    // wait further down lets that switch end, or the second jump would be dropped.
    jump(4);
    m->setLanguage(1);
    EXPECT_EQ(h.scene().find("NewGame")->get<platform::Text>()->text, b.texts.myTextMenuRus[2]);
    // myText is the table in use, so it must change along with the labels already on screen.
    EXPECT_EQ(b.texts.myText[3], b.texts.myTextRus[3]);
    EXPECT_EQ(privacy.text, "Политика конфиденциальности");
    EXPECT_EQ(loading.text, "Загрузка...") << "the window shown on the way to the table";
    h.run(2.0f);  // the window switch the choice started
    jump(4);
    m->setLanguage(0);
    EXPECT_EQ(privacy.text, "Privacy Policy");
    EXPECT_EQ(loading.text, "Loading...");
}

TEST_F(Menu, AnimatedSwitchTakesNineTenthsAndShowsTheFrameButtonsOfTheNewZone) {
    open();
    m->selectZone(3);
    EXPECT_TRUE(m->onPauseMenu);
    EXPECT_FALSE(shown("krestik"));
    // Half of the 0.9 s: the old window is already away and numZone is the new one, but
    // onPauseMenu holds until the new window is in place. The frame buttons come back only then.
    h.run(0.45f);
    EXPECT_EQ(m->numZone, 3);
    EXPECT_EQ(x(m->generalMenu), -1000);
    h.run(0.5f);
    EXPECT_FALSE(m->onPauseMenu);
    EXPECT_EQ(x(m->settings), 0);
    EXPECT_TRUE(shown("krestik"));
    EXPECT_FALSE(shown("setting"));
    EXPECT_TRUE(shown("backBut"));
}

TEST_F(Menu, TwoBackPressesOnTheMainWindowOpenTheExitConfirmationOnce) {
    open();
    back();
    h.run(0.3f);
    back();  // dropped: the first switch still runs
    h.run(0.7f);
    EXPECT_EQ(m->numZone, 2);
    // Had the second press been kept for later, it would now lead back from zone 2 to zone 1.
    settle();
    EXPECT_EQ(m->numZone, 2);
    EXPECT_FALSE(shown("krestik"));
}

TEST_F(Menu, BackRuleByZone) {
    open();
    struct Case {
        int from, to;
    };
    // Pairs with equal numbers are zones where back does nothing. Zones 7, 8 and 9 form a chain
    // that ends at the main window, one press for each step.
    for (Case c : {Case{2, 1}, Case{3, 1}, Case{4, 3}, Case{5, 3}, Case{6, 3}, Case{7, 8}, Case{8, 9}, Case{9, 1},
                   Case{11, 1}, Case{13, 1}, Case{0, 0}, Case{10, 10}}) {
        SCOPED_TRACE(c.from);
        jump(c.from);
        back();
        settle();
        EXPECT_EQ(m->numZone, c.to);
    }
}

// The back arrow shows only where back leads somewhere: each window that
// shows it, whether reached by a jump or by a slide, is left by back.
TEST_F(Menu, TheBackArrowShowsOnlyWhereBackLeadsSomewhere) {
    open();
    for (int z = 2; z <= 13; ++z) {
        if (z == menuZone::kWorldRating) continue;  // no window without a rating host
        for (bool slide : {false, true}) {
            SCOPED_TRACE(std::to_string(z) + (slide ? " slid in" : " jumped to"));
            // Both ways start from the main window, so a slide never begins in the zone it is
            // meant to reach.
            jump(1);
            if (slide) {
                m->selectZone(z);
                settle();
                ASSERT_EQ(m->numZone, z);
            } else {
                jump(z);
            }
            bool arrow = shown("backBut");
            back();
            settle();
            // Checked in one direction only: a window that back leaves without showing the arrow
            // does not fail here.
            if (arrow) EXPECT_NE(m->numZone, z) << "the arrow shows, so back leaves the window";
        }
    }
    jump(10);
    EXPECT_FALSE(shown("backBut")) << "\"Rate our App\": back does nothing there";
}

TEST_F(Menu, BackFromTheListAfterASeventhWinAsksForARatingOnce) {
    auto& b = GameRecord::get();
    // All four values are set before open(): the saved, won game makes the menu open the list by
    // itself, and the seventh win with no rating given yet makes back ask for one.
    b.game.onSave = true;
    b.game.onWin = true;
    b.settings.contWin = 7;
    b.settings.onRate = false;
    open();
    settle();  // the menu opened the list by itself
    ASSERT_EQ(m->numZone, 8);
    back();
    settle();
    EXPECT_EQ(m->numZone, 10);
    EXPECT_FALSE(b.game.onSave);
    // The same way out a second time: onSave is now false, so back follows the ordinary rule from
    // 8 to 9.
    jump(8);
    back();
    settle();
    EXPECT_EQ(m->numZone, 9);
}

TEST_F(Menu, GuardedCommandsAreDroppedDuringASwitch) {
    open();
    // Both files are read before the commands, so any write by one of them shows as a difference
    // at the end.
    std::string saved = h.readFile("gamedata_v3.svd");
    std::string settings = h.readFile("vardata_v3.svd");
    // Starts the switch during which the six calls below arrive. None may load a scene, write a
    // file or change the language or the zone.
    m->selectZone(3);
    m->startGame();
    m->startContGame();
    m->setResetAll();
    m->showLocalRating();
    m->setLanguage(1);
    m->selectZoneFast(5);
    // A started game loads the table after about a second, so two seconds would show a load that
    // had slipped through.
    h.run(2.0f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
    EXPECT_EQ(m->numZone, 3);
    EXPECT_EQ(GameRecord::get().settings.isLang, 0);
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), saved);
    EXPECT_EQ(h.readFile("vardata_v3.svd"), settings);
}

TEST_F(Menu, BonusTypeChosenDuringASwitchStartsNoGame) {
    open();
    m->selectZone(13);
    // Only half of the command is held back by the switch: the type is stored in the settings and
    // for level 1, but the table is not loaded.
    m->setGameType(2);
    EXPECT_EQ(GameRecord::get().settings.typeGame, 2);
    EXPECT_EQ(GameRecord::get().levels.gameType[1], 2);
    h.run(2.0f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kMenu);
}

TEST_F(Menu, QuitDuringASwitchStillWritesTheSettingsAndQuits) {
    open();
    // Set straight in the record, which writes no file, so the leading 2 in the file below must
    // come from quitApp.
    GameRecord::get().settings.isDiff = 2;
    m->selectZone(2);
    m->quitApp();
    // The quit comes about one second after the command, so it is looked for at 0.9 s and at 1.1
    // s.
    h.run(0.9f);
    EXPECT_FALSE(h.engine().app.quitRequested);
    h.run(0.2f);
    EXPECT_TRUE(h.engine().app.quitRequested);
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "2&0&True&True&0&0&False&0&0&0\n");
}

TEST_F(Menu, NewGameByTapsLoadsTheTableWithTheChosenBonusType) {
    open();
    ASSERT_TRUE(h.tap("NewGame"));
    h.step();
    settle();
    ASSERT_EQ(m->numZone, 13);
    // This button stands for bonus type 3. One tap stores the type, writes the saved game as a
    // lone 0 and starts the load.
    ASSERT_TRUE(h.tap("Login"));
    h.step(2);  // the press, then the release that clicks
    EXPECT_EQ(GameRecord::get().settings.typeGame, 3);
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), "0\n");
    h.run(1.1f);
    EXPECT_EQ(h.engine().sceneIndex(), game::scene::kTable);
}

TEST_F(Menu, MusicFadeSendsThirteenStepsEndingAtZero) {
    open();
    // The log sits on the very object the fade sends to, and is added before muteMusic so that it
    // hears the first step.
    auto& log = h.scene().find("musicManadger")->add<VolumeLog>();
    m->muteMusic();
    // More frames than the fade needs, so a count of 13 also shows that it stops. Each step takes
    // off 0.08: 0.92 after the first, 1 - 12 * 0.08 = 0.04 after the twelfth, and the thirteenth
    // ends at exactly 0 rather than below it.
    h.step(20);
    ASSERT_EQ(log.steps.size(), 13u);
    EXPECT_NEAR(log.steps[0], 0.92f, 1e-5);
    EXPECT_NEAR(log.steps[11], 0.04f, 1e-5);
    EXPECT_EQ(log.steps[12], 0.0f);
}

TEST_F(Menu, DifficultyMarksOnlyKnownValues) {
    open();
    auto pic = [&](GameObject* o) { return o->get<platform::Image>()->picture; };
    m->selectZone(6);  // not guarded: works during a switch
    m->setDiff(1);
    EXPECT_EQ(GameRecord::get().settings.isDiff, 1);
    EXPECT_EQ(pic(m->dif1), m->onActive);
    EXPECT_EQ(pic(m->dif0), m->offActive);
    EXPECT_EQ(pic(m->dif2), m->offActive);
    // auto makes a copy here, so the comparison below is with the price before the call. An
    // unknown difficulty must leave the setting, the marks and the price as they were.
    auto price = GameRecord::get().levels.priceBall;
    m->setDiff(5);
    EXPECT_EQ(GameRecord::get().settings.isDiff, 1);
    EXPECT_EQ(pic(m->dif1), m->onActive);
    EXPECT_EQ(GameRecord::get().levels.priceBall, price);
}

TEST_F(Menu, RatingAnswersAreSavedAndOpenOnlyWebPages) {
    open();
    GameRecord::get().settings.contWin = 9;
    m->setRate();
    // The seventh field turns True with the rating answer, and the 9 wins set above are not
    // carried into the line.
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "0&0&True&True&0&0&True&0&0&0\n");
    m->openPrivacyPolicy();
    auto& urls = h.engine().app.openedUrls;
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], game::BuildSettings::get().storeLink);
    EXPECT_EQ(urls[1], game::BuildSettings::get().privacyBase + "/Privacy_Policy/privacy_policy_Velmora.html");
}

TEST_F(Menu, SwitchButtonsShowTheSettingsOnStart) {
    GameRecord::get().settings.isMusic = false;
    // Opened only after the music is switched off, since the buttons take their state when the
    // menu starts.
    open();
    auto music = h.scene().find("musicButton");
    // Both buttons have children of the same names, so each is searched from its own button and
    // not from the scene.
    EXPECT_FALSE(music->findChild("soundOn")->activeSelf());
    EXPECT_TRUE(music->findChild("soundOff")->activeSelf());
    EXPECT_TRUE(h.scene().find("soundButton")->findChild("soundOn")->activeSelf());
}

// Each change of a setting is written at once; showing the settings writes nothing.
TEST_F(Menu, ASettingReachesTheFileTheMomentItChanges) {
    auto& b = GameRecord::get();
    // Changed in the record without setDiff, so there is something the menu could write on
    // opening, and the missing file means it did not.
    b.settings.isDiff = 1;
    open();  // the menu shows the settings it was given
    EXPECT_FALSE(platform::files::exists(h.file(b.names.fileVar))) << "nothing changed, nothing written";
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* file;
    } steps[] = {
        {"difficulty", [&] { m->setDiff(2); }, "2&0&True&True&0&0&False&0&0&0\n"},
        {"language", [&] { m->setLanguage(1); }, "2&1&True&True&0&0&False&0&0&0\n"},
        {"sound", [&] { h.scene().find("soundButton")->send("setSound"); }, "2&1&False&True&0&0&False&0&0&0\n"},
        {"music", [&] { h.scene().find("musicButton")->send("setSound"); }, "2&1&False&False&0&0&False&0&0&0\n"},
    };
    for (auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        EXPECT_EQ(h.readFile(b.names.fileVar), st.file);
    }
    // Writing the same values again would leave the same text, so the file is removed: only its
    // coming back can show a needless write.
    std::remove(h.file(b.names.fileVar).c_str());
    m->setDiff(2);
    m->setLanguage(1);
    EXPECT_FALSE(platform::files::exists(h.file(b.names.fileVar))) << "choosing what is already chosen writes nothing";
}

}  // namespace
