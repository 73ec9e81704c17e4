// The first game's coach: only on the first game ever, the three gestures
// once each and in order with their lines in the player's language, the
// first strike ending it, and a still table once it is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "game/TextTables.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/FirstGameCoach.h"
#include "table/TableController.h"
#include "table/screens/MessagePopup.h"

namespace {

class Coach : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();

    void load() {
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
    }
    FirstGameCoach& coach() { return *h.scene().find("firstGameCoach")->get<FirstGameCoach>(); }
    TableController& logic() { return *h.scene().find("gameLogic")->get<TableController>(); }
    std::string caption() { return h.scene().find("coachText")->get<platform::Text>()->text; }
    bool fingerShown() { return h.scene().find("coachFinger")->activeInHierarchy(); }

    // The steps the coach goes through, each with the line shown, until it is done.
    std::vector<std::pair<FirstGameCoach::Step, std::string>> watch(float seconds) {
        std::vector<std::pair<FirstGameCoach::Step, std::string>> seen;
        h.runUntil([&] {
            auto s = coach().step;
            if (s != FirstGameCoach::Step::Waiting && s != FirstGameCoach::Step::Done &&
                (seen.empty() || seen.back().first != s))
                seen.push_back({s, caption()});
            return s == FirstGameCoach::Step::Done;
        }, seconds);
        return seen;
    }
};

TEST_F(Coach, TheFirstGameEverShowsEachGestureOnceInTurnInBothLanguages) {
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        b.reinit();
        b.settings.isLang = lang;
        b.settings.contPlay = 0;
        load();
        auto seen = watch(30);
        ASSERT_EQ(seen.size(), 3u);
        using S = FirstGameCoach::Step;
        EXPECT_EQ(seen[0].first, S::Drag);
        EXPECT_EQ(seen[1].first, S::Tap);
        EXPECT_EQ(seen[2].first, S::Ruler);
        for (size_t i = 0; i < 3; ++i) {
            const auto& line = textTables::coachLines[i];
            EXPECT_EQ(seen[i].second, lang ? line.russian : line.english);
        }
        EXPECT_EQ(coach().step, S::Done);
        EXPECT_FALSE(fingerShown());
        EXPECT_FALSE(h.scene().find("coachCaption")->activeInHierarchy());
        EXPECT_FALSE(b.holds.onShoot) << "the coach only shows: it strikes nothing";
    }
}

TEST_F(Coach, TheLessonWaitsForTheLevelMessageAndTheFirstStrikeEndsIt) {
    b.settings.contPlay = 0;
    load();
    ASSERT_TRUE(h.runUntil([&] { return coach().step == FirstGameCoach::Step::Drag; }, 15));
    EXPECT_FALSE(h.scene().find("myPopup")->get<MessagePopup>()->isOn) << "the level's message has gone";
    EXPECT_TRUE(fingerShown());
    h.step(30);
    logic().setShoot(2);
    h.step();
    EXPECT_EQ(coach().step, FirstGameCoach::Step::Done);
    EXPECT_FALSE(fingerShown());
    // Never again, the shot over.
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 30));
    h.step(60);
    EXPECT_FALSE(fingerShown());
}

// A quick player (or the Space key) strikes while the level's message is
// still in: the lesson never starts, during the shot or after it.
TEST_F(Coach, AStrikeBeforeTheLessonBeganEndsIt) {
    b.settings.contPlay = 0;
    load();
    ASSERT_TRUE(
        h.runUntil([&] { return !b.holds.onPause && logic().myCue && logic().myCue->activeInHierarchy(); }, 15));
    ASSERT_EQ(coach().step, FirstGameCoach::Step::Waiting) << "the level's message is still in";
    logic().setShoot(2);
    bool shown = false;
    h.runUntil([&] {
        shown = shown || fingerShown();
        return false;
    }, 25);
    EXPECT_FALSE(shown) << "no lesson after the player has struck";
    EXPECT_EQ(coach().step, FirstGameCoach::Step::Done);
}

// The information panel stands where the caption goes: the caption makes way
// and the lesson waits until the panel has gone.
TEST_F(Coach, TheCaptionMakesWayForTheLevelInformationPanel) {
    b.settings.contPlay = 0;
    load();
    ASSERT_TRUE(h.runUntil([&] { return coach().step == FirstGameCoach::Step::Drag; }, 15));
    auto caption = h.scene().find("coachCaption");
    ASSERT_TRUE(caption->activeInHierarchy());
    logic().showInfo();
    h.run(1);
    ASSERT_LT(std::abs(h.scene().find("levelInfo")->localPosition().x), 900) << "the panel is in";
    EXPECT_FALSE(caption->activeInHierarchy());
    h.run(5);
    EXPECT_EQ(coach().step, FirstGameCoach::Step::Drag) << "the lesson waits while the panel is in";
    h.scene().find("levelInfo")->send("showOff");
    EXPECT_TRUE(h.runUntil([&] { return caption->activeInHierarchy(); }, 3));
}

TEST_F(Coach, NoCoachOnALaterGame) {
    b.settings.contPlay = 1;
    load();
    h.run(12);
    EXPECT_EQ(coach().step, FirstGameCoach::Step::Done);
    EXPECT_FALSE(fingerShown());
    EXPECT_FALSE(logic().firstGameEver);
}

}  // namespace
