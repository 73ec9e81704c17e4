// The first game's coach: only on the first game ever, the three gestures in
// order with their lines in the player's language, worked on the real cue,
// ghost ball and ruler grip and handed back as the player had them; a
// gesture not yet made comes again after 6 s of game time; the caption
// keeps off the aim and hides under a finger; the first strike ends it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "game/TextTables.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/AimGuide.h"
#include "table/FirstGameCoach.h"
#include "table/TableController.h"
#include "table/TouchAiming.h"
#include "table/screens/AimClearance.h"
#include "table/screens/MessagePopup.h"

using platform::Vec2;
using Step = FirstGameCoach::Step;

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
    AimGuide& guide() { return *logic().aimGuide->get<AimGuide>(); }
    AimClearance& clearance() { return *h.scene().find("popupPlacement")->get<AimClearance>(); }
    std::string caption() { return h.scene().find("coachText")->get<platform::Text>()->text; }
    bool fingerShown() { return h.scene().find("coachFinger")->activeInHierarchy(); }
    bool captionShown() { return h.scene().find("coachCaption")->activeInHierarchy(); }
    Vec2 fingertip() { return h.scene().find("firstGameCoach")->position().xy(); }
    float cueAngle() { return logic().myCue->angle(); }
    bool untilStep(Step s, float seconds) {
        return h.runUntil([&] { return coach().step == s; }, seconds);
    }
    // The first game ever, the lesson under way; the player aimed at `angle` before it began.
    void firstGame(float angle = 90) {
        b.settings.contPlay = 0;
        load();
        ASSERT_TRUE(
            h.runUntil([&] { return !b.holds.onPause && logic().myCue && logic().myCue->activeInHierarchy(); }, 15));
        logic().myCue->setAngle(angle);
        ASSERT_TRUE(untilStep(Step::Drag, 15));
    }
    std::vector<Vec2> ballPlaces() {
        std::vector<Vec2> at;
        for (auto o : logic().balls) at.push_back(o->position().xy());
        return at;
    }
    // The caption's world box.
    void captionBox(Vec2& lo, Vec2& hi) {
        auto c = h.scene().find("coachCaption");
        auto r = c->get<platform::Rect>();
        Vec2 m = c->position().xy();
        Vec2 p = platform::view::canvasToWorld(m - Vec2{r->width, r->height} * 0.5f);
        Vec2 q = platform::view::canvasToWorld(m + Vec2{r->width, r->height} * 0.5f);
        lo = {std::min(p.x, q.x), std::min(p.y, q.y)};
        hi = {std::max(p.x, q.x), std::max(p.y, q.y)};
    }
};

TEST_F(Coach, TheFirstGameEverShowsEachGestureInTurnInBothLanguages) {
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        b.reinit();
        b.settings.isLang = lang;
        b.settings.contPlay = 0;
        load();
        std::vector<std::pair<Step, std::string>> seen;
        ASSERT_TRUE(h.runUntil([&] {
            auto s = coach().step;
            if ((s == Step::Drag || s == Step::Tap || s == Step::Ruler) && (seen.empty() || seen.back().first != s))
                seen.push_back({s, caption()});
            return s == Step::Resting && !seen.empty();
        }, 30));
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].first, Step::Drag);
        EXPECT_EQ(seen[1].first, Step::Tap);
        EXPECT_EQ(seen[2].first, Step::Ruler);
        for (size_t i = 0; i < 3; ++i) {
            const auto& line = textTables::coachLines[i];
            EXPECT_EQ(seen[i].second, lang ? line.russian : line.english);
        }
        EXPECT_FALSE(fingerShown());
        EXPECT_FALSE(captionShown());
        EXPECT_FALSE(b.holds.onShoot) << "the coach only shows: it strikes nothing";
    }
}

// Frame by frame: the finger carries the ghost ball round the black ball and
// the cue points at it; the taps turn the cue a step each; the pull moves the
// ruler's knob and draws the cue back. Afterwards the aim is the player's
// again, to the bit, the ruler where it rests, and no ball has moved.
TEST_F(Coach, TheFingerWorksTheRealGhostBallCueAndGripAndHandsTheAimBack) {
    firstGame();
    const float aim = cueAngle();
    const auto balls = ballPlaces();
    auto knob = h.scene().find("rulerGrip");
    auto stick = h.scene().find("cueStick");
    auto ruler = h.scene().find("lineika");
    ASSERT_NE(knob, nullptr);
    const float knobRest = knob->position().x, stickRest = stick->localPosition().x, rulerRest = ruler->position().x;
    float widestTurn = 0, ghostTravel = 0, worstPointing = 0, knobTravel = 0, drawBack = 0, tapTurn = 0;
    Vec2 firstGhost = guide().contact.ghost;
    h.runUntil([&] {
        const Vec2 cue = logic().myCue->position().xy();
        switch (coach().step) {
            case Step::Drag: {
                widestTurn = std::max(widestTurn, std::fabs(cueAngle() - aim));
                ghostTravel = std::max(ghostTravel, platform::distance(guide().contact.ghost, firstGhost));
                Vec2 d = fingertip() - cue;
                float pointing = std::remainder(std::atan2(d.y, d.x) * 57.29578f - cueAngle(), 360.0f);
                worstPointing = std::max(worstPointing, std::fabs(pointing));
                break;
            }
            case Step::Tap: tapTurn = std::max(tapTurn, cueAngle() - aim); break;
            case Step::Ruler:
                knobTravel = std::max(knobTravel, knob->position().x - knobRest);
                drawBack = std::max(drawBack, stickRest - stick->localPosition().x);
                if (h.scene().find("coachPress")->activeInHierarchy()) {
                    EXPECT_NEAR(fingertip().x, knob->position().x, 1.0f) << "the finger on the knob";
                }
                break;
            default: break;
        }
        EXPECT_FALSE(b.holds.onPower) << "the demonstration holds no ruler";
        EXPECT_EQ(ruler->position().x, rulerRest) << "nor moves what a release would strike";
        return coach().step == Step::Resting;
    }, 30);
    EXPECT_GT(widestTurn, 10) << "the cue turned with the finger";
    EXPECT_GT(ghostTravel, 40) << "the ghost ball went with it";
    EXPECT_LT(worstPointing, 0.5f) << "the cue points at the finger";
    EXPECT_NEAR(tapTurn, 2 * logic().deltaAngsmall, 1e-3f) << "two taps, two steps";
    EXPECT_GT(knobTravel, 40);
    EXPECT_GT(drawBack, 5) << "the cue drawn back";
    EXPECT_EQ(cueAngle(), aim) << "the aim as the player had it";
    EXPECT_EQ(knob->position().x, knobRest);
    EXPECT_EQ(stick->localPosition().x, stickRest);
    EXPECT_EQ(ballPlaces(), balls) << "the demonstration never touches the balls";
}

// The player comes first: a finger or a key in the middle of a
// demonstration acts on the aim the player had, not the one shown.
TEST_F(Coach, ThePlayerActsOnTheirOwnAimInTheMiddleOfADemonstration) {
    enum class Act { TapLeft, Space, StrikeCall };
    struct Case {
        const char* what;
        Act act;
        float turn;    // the cue's turn from the player's aim after it
        bool strikes;  // the shot goes off along it
    } cases[] = {
        {"a tap on the left", Act::TapLeft, cueTurn::kKeyStep, false},
        {"Space", Act::Space, 0, true},
        {"a strike by the table's own call", Act::StrikeCall, 0, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.reinit();
        firstGame();
        const float aim = cueAngle();
        ASSERT_TRUE(h.runUntil([&] { return std::fabs(cueAngle() - aim) > 8; }, 3)) << "the drag has turned the cue";
        Vec2 left = platform::view::worldToScreen(Vec2{-150, 0});
        switch (c.act) {
            case Act::TapLeft:
                h.touchDown(left.x, left.y);
                h.step();
                h.touchUp(left.x, left.y);
                break;
            case Act::Space: h.pressKey(platform::Key::Space); break;
            case Act::StrikeCall: logic().setShoot(2); break;
        }
        h.step();
        if (c.strikes) {
            ASSERT_TRUE(b.holds.onShoot);
            EXPECT_NEAR(logic().blackBall->angle(), aim, 1e-4f) << "struck where the player aimed";
            EXPECT_EQ(coach().step, Step::Done) << "the first strike ends the lesson";
        } else {
            EXPECT_NEAR(cueAngle(), aim + c.turn, 1e-4f);
            EXPECT_FALSE(coach().demonstrating());
        }
        EXPECT_FALSE(fingerShown());
    }
}

// A gesture the player has not made comes again after 6 s of game time
// without a finger down; one they have made does not.
TEST_F(Coach, AGestureNotYetMadeComesAgainAfterSixSeconds) {
    firstGame();
    ASSERT_TRUE(untilStep(Step::Resting, 15));
    const double rested = h.engine().time();
    ASSERT_TRUE(untilStep(Step::Drag, 10));
    EXPECT_NEAR(h.engine().time() - rested, FirstGameCoach::kRepeatAfter, 0.05);

    // The player drags the ghost ball themselves: the drag is not shown again.
    ASSERT_TRUE(untilStep(Step::Resting, 5));
    ASSERT_TRUE(guide().ghostShown());
    Vec2 g = platform::view::worldToScreen(guide().contact.ghost);
    h.touchDown(g.x, g.y);
    h.step();
    ASSERT_TRUE(h.scene().find("touchM")->get<TouchAiming>()->ghostDrag);
    h.touchMove(g.x + 30, g.y);
    h.step(20);
    EXPECT_FALSE(coach().demonstrating());
    // Held down, the clock waits: 8 s with the finger down shows nothing.
    h.run(8);
    EXPECT_EQ(coach().step, Step::Resting);
    EXPECT_FALSE(fingerShown());
    h.touchUp(g.x + 30, g.y);
    const double lifted = h.engine().time();
    std::vector<Step> next;
    h.runUntil([&] {
        auto s = coach().step;
        if (s != Step::Resting && (next.empty() || next.back() != s)) next.push_back(s);
        return next.size() >= 3;
    }, 40);
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[0], Step::Tap);
    EXPECT_EQ(next[1], Step::Ruler) << "the drag made, it is left out";
    EXPECT_GT(h.engine().time() - lifted, 2 * FirstGameCoach::kRepeatAfter);
}

// While the coach shows, its caption covers none of the aim (the black
// ball, the ghost ball, the guide's lines), also as the drag moves the aim
// and with the aim turned up into the caption's first place; under a
// finger it hides.
TEST_F(Coach, TheCaptionKeepsOffTheAimAndHidesUnderAFinger) {
    for (float turn : {0.0f, 180.0f, -60.0f}) {
        SCOPED_TRACE(turn);
        b.reinit();
        firstGame(90 + turn);
        int shownFrames = 0;
        std::set<int> dragPlaces;
        h.runUntil([&] {
            if (captionShown()) {
                ++shownFrames;
                if (coach().step == Step::Drag) dragPlaces.insert(coach().captionPlace);
                Vec2 lo, hi;
                captionBox(lo, hi);
                EXPECT_FALSE(clearance().keepOut().meets(lo, hi)) << "at " << h.engine().time();
            }
            return coach().step == Step::Resting;
        }, 20);
        EXPECT_GT(shownFrames, 60) << "the caption is shown somewhere";
        EXPECT_EQ(dragPlaces.size(), 1u) << "it stands clear of the whole swing: no jump while it is read";
    }
    ASSERT_TRUE(untilStep(Step::Drag, 10));
    h.step(10);
    ASSERT_TRUE(captionShown());
    Vec2 p = platform::view::worldToScreen(Vec2{150, -200});
    h.touchDown(p.x, p.y);
    h.step();
    EXPECT_FALSE(captionShown()) << "a finger down";
    h.step(30);
    EXPECT_FALSE(captionShown());
    h.touchUp(p.x, p.y);
    h.step();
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
    ASSERT_EQ(coach().step, Step::Waiting) << "the level's message is still in";
    logic().setShoot(2);
    bool shown = false;
    h.runUntil([&] {
        shown = shown || fingerShown();
        return false;
    }, 25);
    EXPECT_FALSE(shown) << "no lesson after the player has struck";
    EXPECT_EQ(coach().step, Step::Done);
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
    EXPECT_EQ(coach().step, Step::Done);
    EXPECT_FALSE(fingerShown());
    EXPECT_FALSE(logic().firstGameEver);
}

}  // namespace
