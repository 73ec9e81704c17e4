// The message popup: texts per key, how long each stays, the follow-ups it
// starts and the order of queued keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "table/screens/MessagePopup.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Builds the popup by hand: a panel with a text label under a canvas, and a separate object whose
// recorder stands in for the game logic and counts the messages the popup sends. The scene owns
// these objects, so the fixture's pointers are valid only as long as h.
class Popup : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is shared between tests, and the texts expected below are those of language
        // 0.
        GameRecord::get().setLanguage(0);
        auto& canvas = h.scene().create("canvas");
        canvas.add<platform::Canvas>();
        panel = &h.scene().create("myPopup", &canvas);
        // The parking place to the right, where the panel waits between messages and must return
        // to.
        panel->setLocalPosition(platform::Vec3{1000, 0, 0});
        label = &h.scene().create("popupText", panel);
        label->add<platform::Text>();
        auto& logicObj = h.scene().create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        pop = &panel->add<MessagePopup>();
        pop->myText = label;
        pop->myGameLogic = &logicObj;
        // One frame so that start hooks have run before a test sends its first key.
        h.step();
    }
    std::string text() const { return label->get<platform::Text>()->text; }
    void send(const std::string& key) { panel->send("setText", key); }

    support::Harness h;
    GameObject* panel = nullptr;
    GameObject* label = nullptr;
    MessagePopup* pop = nullptr;
    support::MessageRecorder* logic = nullptr;
};

TEST_F(Popup, OneMessageSlidesInStaysAndParksOnTheRightAgain) {
    send("continue");
    EXPECT_TRUE(pop->isOn);
    EXPECT_EQ(text(), "Continue Game");
    // The checks fall at 0.7 s (slid in), 1.4 s (still in place) and 2.15 s, just past 1.5 + 0.6 =
    // 2.1 s, when the panel is back and isOn is cleared.
    h.run(0.7f);
    EXPECT_NEAR(panel->localPosition().x, -2, 0.01);
    h.run(0.7f);  // 1.4 s: not yet leaving
    EXPECT_NEAR(panel->localPosition().x, -2, 0.01);
    h.run(0.75f);  // leaves at 1.5 s, 0.6 s out
    EXPECT_FALSE(pop->isOn);
    EXPECT_EQ(panel->localPosition(), (platform::Vec3{1000, 0, 0}));
}

TEST_F(Popup, ComposedTexts) {
    auto& b = GameRecord::get();
    struct Case {
        const char* key;
        std::function<void()> set;
        std::string want;
    } cases[] = {
        {"continueScore", [&] { b.game.myScore = 0; }, "Total Score: 0000"},
        {"win", [&] { b.game.numBlackBall = 2, b.levels.winBonus = 100; }, "Black Balls x 2 : + 200"},
        {"great", [&] { b.level.numDoubleShoot = 3, b.levels.priceBall[b.game.numLevel] = 15, b.settings.isDiff = 1; },
         "Excellent !!! + 120 points."},
        {"nextlevel", [&] { b.game.numLevel = 3, b.levels.gameType[3] = 1; }, "Level: 3/7  Type: Double"},
        {"nextlevel", [&] { b.game.numLevel = 4, b.levels.gameType[4] = 2; }, "Level: 4/7  Type: Target"},
    };
    for (auto& c : cases) {
        // The record has to be filled before the text is composed from it. The values stay in the
        // shared record, so a later case sees what an earlier one set.
        c.set();
        // Called directly and not through a message, so the text is composed without any wait for
        // the queue or the slide.
        pop->setTextCor(c.key);
        EXPECT_EQ(text(), c.want) << c.key;
    }
}

TEST_F(Popup, AKeyOutsideTheTableKeepsThePreviousTextAndTiming) {
    send("foulcontact");
    // Long enough for 3 s shown and 0.6 s sliding out, so the next key is shown at once and not
    // queued.
    h.run(4);
    ASSERT_FALSE(pop->isOn);
    send("whatever");
    EXPECT_TRUE(pop->isOn);
    EXPECT_EQ(text(), "No contact with the ball... ");
    // The 3 s belong to "foulcontact": an unknown key still opens the popup, with the text and
    // time left from the last known one.
    EXPECT_FLOAT_EQ(pop->myTime, 3);
}

TEST_F(Popup, SixKeysQueuedBehindAShownMessageComeOutInOrder) {
    const std::vector<std::string> keys = {"foulcontact", "set1500", "set2500", "noSend", "continue", "disable"};
    const std::vector<std::string> want = {
        "Continue Game", "No contact with the ball... ", "Score over 1500, + 1 Spare", "Score over 2500, + 1 Spare",
        "Connection Error", "Continue Game",
        "The result received with participation of the 'Continued' game doesn't register in the general rating..."};
    // Shown at once, so the six keys after it have to queue. "continue" comes again among them and
    // must be shown twice: equal keys are not merged.
    send("continue");
    for (auto& k : keys) send(k);
    std::vector<std::string> seen;
    bool was = false;
    // 1800 frames, 30 s at 60 a second, enough for all seven messages.
    for (int i = 0; i < 60 * 30; ++i) {
        // Notes a text when isOn goes from false to true. This relies on isOn being false for at
        // least one frame between two messages; otherwise the second would be missed.
        if (pop->isOn && !was) seen.push_back(text());
        was = pop->isOn;
        h.step();
    }
    // Both queue counters are back at zero once the last key is out.
    EXPECT_EQ(pop->listCont, 0);
    EXPECT_EQ(pop->listOut, 0);
    EXPECT_FALSE(pop->isOn);
    EXPECT_EQ(seen, want);
}

TEST_F(Popup, AQueuedKeyWaitsForTheSlideOutOfTheShownOne) {
    send("complete");  // 1.5 s shown, then 0.6 s out
    send("continue");
    // The slide-out ends at 1.5 + 0.6 = 2.1 s. At 2.05 s the old text must still be there, since
    // changing it earlier would show the new text on a leaving panel; at 2.15 s the queued key has
    // taken over.
    h.run(2.05f);
    EXPECT_EQ(text(), "Level Complete !");
    h.run(0.1f);
    EXPECT_EQ(text(), "Continue Game");
}

TEST_F(Popup, CompleteCallsUpTheChartTwoSecondsAfterTheMessage) {
    send("complete");
    h.run(1.95f);
    EXPECT_EQ(logic->count("showStatistic"), 0);
    // Now at 2.05 s: the chart is called up at 2 s, while the panel is still sliding out until 2.1
    // s.
    h.run(0.1f);
    EXPECT_EQ(logic->count("showStatistic"), 1);
    h.run(0.2f);
    EXPECT_FALSE(pop->isOn);  // the message itself left after 1.5 s
}

TEST_F(Popup, GameOverOpensTheVideoOfferAfterFourSeconds) {
    send("gameover");
    // Checked 0.05 s on either side of the four seconds, so both an early and a late call would
    // fail.
    h.run(3.95f);
    EXPECT_EQ(logic->count("setGameOverTV"), 0);
    h.run(0.1f);
    EXPECT_EQ(logic->count("setGameOverTV"), 1);
}

TEST_F(Popup, NextLevelWaitsOneSecondOnLevelOneOnly) {
    auto& b = GameRecord::get();
    b.game.numLevel = 1;
    send("nextlevel");
    h.run(0.95f);
    EXPECT_EQ(logic->count("sndLoad"), 0);
    // During the wait on level one the panel stays parked and the sound is held back too; both
    // begin together after one second.
    EXPECT_NEAR(panel->localPosition().x, 1000, 0.01);
    h.run(0.1f);
    EXPECT_EQ(logic->count("sndLoad"), 1);
    EXPECT_LT(panel->localPosition().x, 1000);
    // Lets the first message finish, so the next key is shown at once and not queued behind it.
    h.run(5);

    b.game.numLevel = 2;
    send("nextlevel");
    h.step();
    // The recorder adds up over the whole test, so 2 means one more sound, here within a single
    // frame and without the wait.
    EXPECT_EQ(logic->count("sndLoad"), 2);
    EXPECT_LT(panel->localPosition().x, 1000);
}

}  // namespace
