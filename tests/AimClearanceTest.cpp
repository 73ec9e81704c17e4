// Popups off the aim: the keep-out of an aim, the message popup and the
// level panel placed where the aim leaves the table free, the points texts
// faded where they stay over it, and nothing touched while a shot runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/AimGuide.h"
#include "table/Ball.h"
#include "table/TableController.h"
#include "table/screens/AimClearance.h"
#include "table/screens/LevelInfoPanel.h"
#include "table/screens/MessagePopup.h"
#include "table/screens/ScoreDisplay.h"

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// The aim is built by hand, without a scene: black ball at (0, -100), ghost ball at (0, 200), the
// struck ball running to (-200, 460) and on into pocket 1. Each box is then tested against the
// room these parts keep. The near misses bound that room: a box 40 from the black ball's centre is
// clear, and so is one 30 beside the cue's line.
TEST(AimKeepOut, EveryPartOfTheAimKeepsItsRoom) {
    AimContact c;
    c.ghost = {0, 200};
    c.ball = 1;
    c.objectEnd = {-200, 460};
    ShotForecastResult f;
    f.object.end = ShotLine::End::Pocket;
    f.object.pocket = 1;
    std::array<Vec2, 7> pockets{};
    pockets[1] = {-258, 498};
    pockets[6] = {258, -498};
    AimKeepOut k = aimKeepOut({0, -100}, c, f, pockets, 19.5f);

    struct Case {
        const char* what;
        Vec2 lo, hi;
        bool meets;
    };
    // Two cases worth tracing: the line from ghost to end passes x = -100 at y = 330, the middle
    // of the struck line's box. Pocket 6 at (258, -498) lies inside the "another pocket" box, yet
    // that box is free, because only the pocket named in the forecast counts.
    const Case cases[] = {
        {"over the black ball", {-10, -110}, {10, -90}, true},
        {"just clear of the black ball", {40, -110}, {80, -90}, false},
        {"across the cue's line", {-100, 40}, {100, 60}, true},
        {"beside the cue's line", {30, 40}, {100, 60}, false},
        {"over the ghost ball", {20, 195}, {60, 205}, true},
        {"on the struck ball's line", {-110, 320}, {-90, 340}, true},
        {"over the pocket it runs into", {-300, 470}, {-270, 480}, true},
        {"over another pocket", {240, -520}, {280, -480}, false},
        {"the far corner", {150, 350}, {230, 450}, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(k.meets(cs.lo, cs.hi), cs.meets);
    }
}

// The last argument is the index of the place held now. The obstacle at y = 300 with room 30 spans
// 270 to 330, and the place at 330 with half height 60 spans 270 to 390, so place 0 is taken and
// place 1 is the answer from either start.
TEST(AimKeepOut, APlaceIsKeptWhileFreeAndLeftForTheFirstFreeOne) {
    AimKeepOut k;
    k.add({0, 300}, {0, 300}, 30);  // something in the upper half
    std::vector<float> ys = {330, -330};
    Vec2 half{200, 60};
    EXPECT_EQ(freePlace(k, 0, ys, half, 0), 1);
    EXPECT_EQ(freePlace(k, 0, ys, half, 1), 1);
    AimKeepOut lower;
    lower.add({0, -300}, {0, -300}, 30);
    EXPECT_EQ(freePlace(lower, 0, ys, half, 1), 0);
    EXPECT_EQ(freePlace(lower, 0, ys, half, 0), 0);
    AimKeepOut both;
    // A line from -400 to 400 blocks both places, so the index passed in comes back, as it does
    // for an empty list.
    both.add({0, -400}, {0, 400}, 10);
    EXPECT_EQ(freePlace(both, 0, ys, half, 0), 0) << "nowhere free: stays (and fades)";
    EXPECT_EQ(freePlace(both, 0, {}, half, 0), 0);
}

class Clearance : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();

    void SetUp() override {
        platform::random::seed(7);
        // A later game: the first game's coach would turn the cue these tests aim.
        b.settings.contPlay = 1;
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3.0; }, 5));
        // The level's announcement has gone.
        ASSERT_TRUE(h.runUntil([&] { return !popup().isOn; }, 6));
    }
    GameObject& obj(const std::string& n) { return *h.scene().find(n); }
    GameObject& ball(int i) { return obj(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i)); }
    MessagePopup& popup() { return *obj("myPopup").get<MessagePopup>(); }
    AimClearance& clearance() { return *obj("popupPlacement").get<AimClearance>(); }
    ScoreDisplay& display() { return *obj("myUIX").get<ScoreDisplay>(); }
    float opacity(GameObject& o) { return o.get<platform::Opacity>()->value; }

    // One white ball on the felt; the black ball aims straight at it.
    void aim(Vec2 black, Vec2 white) {
        for (int i = 2; i <= 6; ++i) ball(i).get<Ball>()->hideOn();
        ball(1).setPosition(Vec3{white.x, white.y, 0});
        ball(0).setPosition(Vec3{black.x, black.y, 0});
        auto& cue = obj("myCue");
        cue.setPosition(Vec3{black.x, black.y, 0});
        Vec2 d = white - black;
        cue.setAngle(std::atan2(d.y, d.x) * 57.2957795f);
        h.step(2);
    }
    bool overAimAt(Vec2 p) { return clearance().keepOut().meets(p, p); }
    // The world box a canvas part covers.
    bool overAim(GameObject& o) {
        auto r = o.get<platform::Rect>();
        Vec2 c = o.position().xy(), half{r->width * 0.5f, r->height * 0.5f};
        Vec2 a = platform::view::canvasToWorld(c - half), z = platform::view::canvasToWorld(c + half);
        return clearance().keepOut().meets({std::min(a.x, z.x), std::min(a.y, z.y)},
                                           {std::max(a.x, z.x), std::max(a.y, z.y)});
    }
};

TEST_F(Clearance, TheMessagePopupTakesTheHalfTheAimLeavesFree) {
    struct Case {
        const char* what;
        Vec2 black, white;
        bool faded;
    };
    const Case cases[] = {
        {"a cut to the top left pocket", {0, 250}, {-120, 380}, false},
        {"a shot at the bottom right", {0, -250}, {120, -380}, false},
        {"the aim in the middle, across", {-150, 0}, {150, 10}, false},
        {"the length of the table", {0, -380}, {0, 60}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        aim(c.black, c.white);
        ASSERT_TRUE(clearance().aiming());
        popup().setText("great");
        h.run(1.0f);  // slid in and settled
        ASSERT_TRUE(popup().isOn);
        auto& panel = obj("myPopup");
        EXPECT_NEAR(panel.localPosition().x, -2, 1);
        if (c.faded) {
            EXPECT_FLOAT_EQ(opacity(panel), AimClearance::kTextFaded)
                << "no free half: faded over the aim, only as far as its text still reads";
        } else {
            EXPECT_FALSE(overAim(panel)) << "placed off the aim";
            EXPECT_FLOAT_EQ(opacity(panel), 1.0f);
        }
        ASSERT_TRUE(h.runUntil([&] { return !popup().isOn; }, 5));
    }
}

// With no room for a ghost ball the grab handle stands on the aim line: the
// popup keeps off it as it keeps off the ghost ball, or fades over it.
TEST_F(Clearance, NothingCoversTheGrabHandle) {
    // The black ball on the top cushion aimed into it (the white ball off the felt):
    // the handle on the cue's side, where the popup would open.
    aim({0, 480 - 19.5f}, {0, 700});
    auto& guide = *obj("myLineika").get<AimGuide>();
    ASSERT_TRUE(guide.handleShown());
    Vec2 handle = guide.handleAt();
    popup().setText("great");
    h.run(1.0f);
    ASSERT_TRUE(popup().isOn);
    auto& panel = obj("myPopup");
    auto r = panel.get<platform::Rect>();
    Vec2 c = panel.position().xy(), half{r->width * 0.5f, r->height * 0.5f};
    Vec2 a = platform::view::canvasToWorld(c - half), z = platform::view::canvasToWorld(c + half);
    bool covers = handle.x > std::min(a.x, z.x) - 20 && handle.x < std::max(a.x, z.x) + 20 &&
                  handle.y > std::min(a.y, z.y) - 20 && handle.y < std::max(a.y, z.y) + 20;
    EXPECT_TRUE(!covers || opacity(panel) <= AimClearance::kTextFaded + 1e-4f) << "the popup over the handle";
    EXPECT_TRUE(overAimAt(handle)) << "the handle keeps its room";
}

TEST_F(Clearance, APanelInViewStaysPutAndFadesWhenTheAimTurnsUnderIt) {
    aim({0, -250}, {120, -380});
    popup().setText("foulcontact");
    h.run(1.0f);
    auto& holder = *obj("myPopup").parent();
    float y = holder.localPosition().y;
    ASSERT_FALSE(overAim(obj("myPopup")));
    aim({0, 250}, {-120, 380});
    h.run(0.5f);
    EXPECT_EQ(holder.localPosition().y, y) << "no jump while it is read";
    EXPECT_FLOAT_EQ(opacity(obj("myPopup")), AimClearance::kTextFaded);
    EXPECT_FLOAT_EQ(platform::opacityOf(obj("popupText")), AimClearance::kTextFaded) << "its text drawn as faded";
    aim({0, -250}, {120, -380});
    h.run(0.5f);
    EXPECT_FLOAT_EQ(opacity(obj("myPopup")), 1.0f) << "back once the aim has left it";
}

TEST_F(Clearance, ACaptionOnThePopupsHolderPinsItWhileItIsRead) {
    // The first game's coach off: its own caption would pin the holder too.
    obj("firstGameCoach").setActive(false);
    obj("coachCaption").setActive(false);
    auto& holder = *obj("myPopup").parent();
    aim({0, -250}, {120, -380});
    float y = holder.localPosition().y;
    // A line that shares the popup's place (as the first game's coach puts its caption).
    auto& note = h.scene().create("note", &holder);
    note.add<platform::Rect>() = {560, 112};
    note.add<platform::Opacity>();
    note.setLocalPosition(Vec3{0, 0, 0});
    aim({0, 250}, {-120, 380});  // now the upper half is the aim's
    h.run(0.5f);
    EXPECT_EQ(holder.localPosition().y, y) << "no jump under a line being read";
    EXPECT_LE(note.get<platform::Opacity>()->value, AimClearance::kFaded + 1e-4f) << "no text: faded all the way";
    note.setActive(false);
    h.step(2);
    EXPECT_NE(holder.localPosition().y, y) << "hidden, it lets the holder go where the table is free";
}

TEST_F(Clearance, ThePointsOverThePocketTheGuideRunsToFadeAndComeBack) {
    b.levels.gameType[static_cast<size_t>(b.game.numLevel)] = 1;
    aim({0, 250}, {-120, 380});  // to pocket 1
    display().setScore(1);
    auto& text = *display().textScore[1];
    h.run(1.8f);  // popped to full size
    EXPECT_TRUE(overAim(text));
    EXPECT_FLOAT_EQ(opacity(text), AimClearance::kTextFaded) << "faded only as far as the points still read";
    EXPECT_EQ(text.get<platform::Text>()->color.a, 255) << "its own fade is untouched";

    aim({0, -250}, {120, -380});
    h.run(0.3f);
    EXPECT_FLOAT_EQ(opacity(text), 1.0f);
    h.run(3.0f);
    EXPECT_EQ(text.get<platform::Text>()->color.a, 0) << "and it still fades out on its own time";
}

TEST_F(Clearance, WhileAShotRunsNothingIsFadedOrMoved) {
    b.levels.gameType[static_cast<size_t>(b.game.numLevel)] = 1;
    aim({0, 250}, {-120, 380});
    display().setScore(1);
    h.run(1.0f);
    // Proves the text was faded beforehand, without which the full opacity checked later would say
    // nothing.
    ASSERT_LT(opacity(*display().textScore[1]), 1.0f);
    // The flag alone stands for the running shot; no ball is struck.
    b.holds.onShoot = true;
    h.run(0.3f);
    EXPECT_FALSE(clearance().aiming());
    EXPECT_FLOAT_EQ(opacity(*display().textScore[1]), 1.0f);
    // Put back because the flag lives in the record behind GameRecord::get(), not in this fixture.
    b.holds.onShoot = false;
}

TEST_F(Clearance, TheLevelPanelOpensWhereTheAimIsNot) {
    // The aim takes the upper half before the panel is called, so the panel has to choose its
    // place with the aim already there.
    aim({0, 250}, {-120, 380});
    obj("gameLogic").send("showInfo");
    h.run(1.0f);
    auto& panel = obj("levelInfo");
    EXPECT_NEAR(panel.localPosition().x, -2, 1);
    EXPECT_FALSE(overAim(panel));
    // Together with the check above this shows the panel was placed elsewhere, not left over the
    // aim and faded.
    EXPECT_FLOAT_EQ(opacity(panel), 1.0f);
}

// The player opened the level panel to read it: over the aim it keeps its
// full strength (faded, its text would not read against the felt).
TEST_F(Clearance, TheLevelPanelThePlayerOpenedIsNeverFaded) {
    struct Case {
        const char* what;
        Vec2 openBlack, openWhite;  // the aim while it opens
        Vec2 black, white;          // the aim it is then read over
    } cases[] = {
        {"the aim turns under the open panel", {0, 250}, {-120, 380}, {-150, 0}, {150, 10}},
        {"no free place: the aim runs the length of the table", {0, -380}, {0, 60}, {0, -380}, {0, 60}},
    };
    auto& panel = obj("levelInfo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        aim(c.openBlack, c.openWhite);
        obj("gameLogic").send("showInfo");
        h.run(1.0f);
        ASSERT_NEAR(panel.localPosition().x, -2, 1);
        aim(c.black, c.white);
        ASSERT_TRUE(clearance().aiming());
        h.run(0.5f);
        ASSERT_TRUE(overAim(panel)) << "the case puts the aim under the panel";
        for (auto part : panel.parent()->children())
            if (auto op = part->get<platform::Opacity>()) EXPECT_FLOAT_EQ(op->value, 1.0f) << part->name;
        panel.send("showOff");
        ASSERT_TRUE(h.runUntil([&] { return !panel.get<LevelInfoPanel>()->isPause; }, 3));
    }
}

}  // namespace
