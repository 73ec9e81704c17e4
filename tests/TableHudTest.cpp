// The table scene's screen parts as built: every label the label setter
// fills exists, and the buttons reach the operations they are bound to.
#include <gtest/gtest.h>

#include <string>

#include "table/screens/MessagePopup.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "scenes/TableHud.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "table/screens/LevelChart.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

// Builds the table's screen parts in a bare scene and checks them from the outside. SetUp hands
// the builder a plain object as game logic, whose recorder keeps the messages sent to it, so a
// test presses a button by name and then reads which operation arrived, in what order and with
// what argument. Nothing here carries out those operations, so a panel that a test needs open or
// shut is switched by hand first.
class TableHudBuild : public ::testing::Test {
protected:
    void SetUp() override {
        auto& logicObj = h.scene().create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        scenes::TableHudInputs in;
        in.gameLogic = &logicObj;
        // Pockets count from 1, so slot 0 keeps its default; the six lie in a row from x = 40 to x
        // = 240.
        for (int i = 1; i <= 6; ++i) in.pocket[i] = {i * 40.0f, 0};
        hud = scenes::buildTableHud(h.scene(), in);
        h.step();
    }
    void press(const std::string& name) {
        // A fatal check inside a helper leaves just the helper, so after a miss the test still
        // goes on to its next press.
        ASSERT_TRUE(h.tap(name)) << name;
        h.step(3);  // a touch ends in a later frame than it began
    }

    support::Harness h;
    scenes::TableHud hud;
    support::MessageRecorder* logic = nullptr;
};

TEST_F(TableHudBuild, EveryTableLabelExistsWithAText) {
    for (const char* name : textTables::gameLabelNames) {
        auto o = h.scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->get<platform::Text>(), nullptr) << name;
    }
    for (const char* name : {"infoText", "myEffPos_01", "myEffPos_02", "Effect_Score_06", "Text_Score_06"})
        EXPECT_NE(h.scene().find(name), nullptr) << name;
    EXPECT_NE(hud.myPopup->get<MessagePopup>(), nullptr);
    EXPECT_NE(hud.videoCanvas->get<platform::Canvas>(), nullptr);
}

TEST_F(TableHudBuild, PauseButtonsReachTheController) {
    hud.pauseMenu->setActive(true);
    press("ResumeGame");
    press("MainMenu");
    press("SaveExit");
    press("Exit");
    hud.leaveQuestion->setActive(true);
    press("LeaveNo");
    press("LeaveYes");
    // The whole list is compared, so a button that sends twice or out of turn fails too.
    EXPECT_EQ(logic->names(), (std::vector<std::string>{"setPaused", "askLeave", "setContMenu", "quitApp",
                                                        "keepPlaying", "leaveWithoutSaving"}));
    EXPECT_EQ(logic->got[0].arg, "false");
}

TEST_F(TableHudBuild, TheInfoButtonAsksTheController) {
    hud.myLoading->setActive(false);  // the controller hides it once the level is up
    press("infoText");
    EXPECT_EQ(logic->count("showInfo"), 1);
}

TEST_F(TableHudBuild, TheChartSlidesInAndItsCloseButtonEndsIt) {
    GameRecord::get().game.myScoreStat = 0;
    hud.levelStat->send("showStatistic");
    h.run(2.5f);
    press("closeStat");
    h.run(1);
    EXPECT_EQ(logic->count("showAd"), 1);
}

}  // namespace
