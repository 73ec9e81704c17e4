// The score display: points per pocketed ball on Double and Target levels,
// the star's life, the counters' effects and the rest check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hud/UIX.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SpriteAnim.h"
#include "platform/Widgets.h"
#include "state/Balance.h"
#include "support/Harness.h"
#include "support/MessageRecorder.h"

namespace {

using platform::GameObject;

// Gives n distinct blank pictures. The tests use nothing but their number, which sets how long an
// animation plays or how far the star can age.
std::vector<platform::PictureRef> frames(int n) {
    std::vector<platform::PictureRef> v;
    for (int i = 0; i < n; ++i) v.push_back(std::make_shared<platform::Picture>());
    return v;
}

// Builds by hand the small scene a UIX works on, with message recorders standing where the game
// logic and the sound object would be, so a test can count what was sent to them. Balance is
// shared state reached through Balance::get(), so a test changes it directly and then calls UIX
// methods.
class ScoreDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = h.scene();
        auto& canvas = s.create("canvas");
        canvas.add<platform::Canvas>();
        auto& obj = s.create("myUIX");
        uix = &obj.add<UIX>();
        auto label = [&](const char* n) {
            auto& o = s.create(n, &canvas);
            o.add<platform::Text>();
            return &o;
        };
        uix->xBonus = label("xBonus");
        uix->xBBall = label("xBBall");
        uix->bonusText = label("bonusText");
        uix->bbText = label("bbText");
        // No field of UIX is given these two objects, so their names are the only link to them and
        // must stay as they are.
        s.create("myEffPos_01", &canvas).setLocalPosition(platform::Vec2{-200, 500});
        s.create("myEffPos_02", &canvas).setLocalPosition(platform::Vec2{200, 500});
        auto effect = [&](const std::string& n, int count) {
            auto& o = s.create(n);
            o.add<platform::SpriteAnim>().frames = frames(count);
            return &o;
        };
        // Seven slots with index 0 left unused, so that an index equals its pocket number, 1 to 6.
        GameObject* e[7]{};
        GameObject* t[7]{};
        for (int i = 1; i <= 6; ++i) {
            e[i] = effect("Effect_Score_0" + std::to_string(i), 12);
            // Each pocket gets its own x, for example 200 for pocket 4, so comparing positions
            // shows which pocket the star stands on.
            e[i]->setPosition(platform::Vec2{i * 50.0f, 0});
            t[i] = label(("Text_Score_0" + std::to_string(i)).c_str());
        }
        uix->Effect_Score_01 = e[1], uix->Effect_Score_02 = e[2], uix->Effect_Score_03 = e[3];
        uix->Effect_Score_04 = e[4], uix->Effect_Score_05 = e[5], uix->Effect_Score_06 = e[6];
        uix->Text_Score_01 = t[1], uix->Text_Score_02 = t[2], uix->Text_Score_03 = t[3];
        uix->Text_Score_04 = t[4], uix->Text_Score_05 = t[5], uix->Text_Score_06 = t[6];
        uix->myEffect_1 = effect("myEffect_1", 10);
        uix->myEffect_2 = effect("myEffect_2", 10);
        uix->myEffect_3 = effect("myEffect_3", 10);
        uix->myEffect_5 = effect("myEffect_5", 10);
        // Starts hidden, as the star does below, so that a test finding it active knows UIX
        // switched it on.
        uix->myEffect_5->setActive(false);
        uix->star = effect("star", 5);
        uix->star->setActive(false);
        auto& logicObj = s.create("gameLogic");
        logic = &logicObj.add<support::MessageRecorder>();
        uix->gameLogic = &logicObj;
        auto& sndObj = s.create("soundMn");
        sound = &sndObj.add<support::MessageRecorder>();
        uix->soundMn = &sndObj;
        // The fields above must be set before this first step. The tests later index textScore and
        // effectScore, which nothing here fills: the fixture assigns the separately named fields
        // only.
        h.step();

        // The level number indexes the per-level arrays, hence slot 2 throughout. The two totals
        // start at different values so a test can tell them apart: 45 points make them 145 and 55.
        auto& b = Balance::get();
        b.numLevel = 2;
        b.priceBall[2] = 15;
        b.maxBonus[2] = 4;
        b.myScore = 100;
        b.myScoreStat = 10;
    }
    std::string text(int pocket) const { return uix->textScore[pocket]->get<platform::Text>()->text; }
    // The game type is stored per level: 2 is a Target level here, and the tests write 1 for a
    // Double level.
    void target() { Balance::get().gameType[2] = 2; }

    support::Harness h;
    UIX* uix = nullptr;
    support::MessageRecorder* logic = nullptr;
    support::MessageRecorder* sound = nullptr;
};

TEST_F(ScoreDisplay, StartsWithInvisibleTextsAndTheBlackBallCaption) {
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(uix->textScore[i]->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(uix->bbText->get<platform::Text>()->text, "BlackBalls ");
}

TEST_F(ScoreDisplay, DoubleLevelMultipliesEveryBall) {
    auto& b = Balance::get();
    b.gameType[2] = 1;
    // 15 points times 3 is 45, added to both the score and the statistics total.
    b.xBonus = 3;
    uix->setScore(4);
    EXPECT_EQ(text(4), "+15 x 3");
    EXPECT_EQ(b.myScore, 145);
    EXPECT_EQ(b.myScoreStat, 55);
    EXPECT_EQ(b.xBonus, 3);  // the controller raises it on Double levels
    EXPECT_FALSE(b.randomStar);
}

// Each row starts with a multiplier of 2 and a score of 100. A hit on the star, or a ball when no
// star is out yet, scores 15 x 2 = 30, raises the multiplier to 3 and asks for a new star; the
// other rows leave it at 2.
TEST_F(ScoreDisplay, TargetLevelCases) {
    struct Case {
        const char* what;
        bool starShown;
        int starLuza;
        bool starOn;
        int pocket;
        int points;
        const char* text;  // nullptr: unchanged
        int xBonusAfter;
        bool starCycle;
    } cases[] = {
        {"no star yet: starts the cycle", false, 0, false, 3, 30, "+15", 3, true},
        {"star hit", true, 3, false, 3, 30, "+15 x 2", 3, true},
        {"star elsewhere", true, 5, false, 3, 15, "+15", 2, false},
        {"second ball after a hit", false, 3, true, 3, 15, "+15", 2, false},
        {"hit earlier, successor not drawn", false, 3, false, 1, 0, nullptr, 2, false},
    };
    // One UIX serves all rows, so whatever a row depends on is set again here; otherwise the star
    // left by one row would decide the next.
    for (auto& c : cases) {
        auto& b = Balance::get();
        target();
        b.xBonus = 2;
        b.myScore = 100;
        b.starLuza = c.starLuza;
        b.randomStar = false;
        uix->starOn = c.starOn;
        uix->star->setActive(c.starShown);
        // A marker text, so the row that expects no change can tell an untouched label from a
        // rewritten one.
        uix->textScore[c.pocket]->get<platform::Text>()->text = "old";
        uix->setScore(c.pocket);
        EXPECT_EQ(b.myScore, 100 + c.points) << c.what;
        EXPECT_EQ(text(c.pocket), c.text ? c.text : "old") << c.what;
        EXPECT_EQ(b.xBonus, c.xBonusAfter) << c.what;
        EXPECT_EQ(b.randomStar, c.starCycle) << c.what;
        if (c.starCycle) {
            EXPECT_TRUE(uix->starOn) << c.what;
            EXPECT_EQ(uix->starTMP, c.pocket) << c.what;
            EXPECT_FALSE(uix->star->activeSelf()) << c.what;
        }
    }
}

TEST_F(ScoreDisplay, TheMultiplierStopsAtTheLevelMaximum) {
    auto& b = Balance::get();
    target();
    // Already at maxBonus[2]. With no star out, this ball would otherwise raise the multiplier by
    // one, as in the first row of the table above.
    b.xBonus = 4;
    uix->setScore(1);
    EXPECT_EQ(b.xBonus, 4);
}

TEST_F(ScoreDisplay, AStarStartedOutsideAShotIsDrawnAfterThreeAndAHalfSeconds) {
    auto& b = Balance::get();
    target();
    b.onShoot = false;
    uix->setScore(2);
    // The two runs bracket the delay: still hidden at 3.4 seconds, shown by 3.6.
    h.run(3.4f);
    EXPECT_FALSE(uix->star->activeSelf());
    h.run(0.2f);
    EXPECT_TRUE(uix->star->activeSelf());
    EXPECT_NE(b.starLuza, 2);
    EXPECT_EQ(uix->star->position(), uix->effectScore[b.starLuza]->position());
}

TEST_F(ScoreDisplay, ANewStarAvoidsTheLastHitAndThePreviousStar) {
    auto& b = Balance::get();
    target();
    // A fixed seed makes the 300 draws the same on each run.
    platform::random::seed(7);
    for (int i = 0; i < 300; ++i) {
        // The pairs repeat every six rounds: (1,3), (2,2), (3,1), (4,6), (5,5), (6,4). So the draw
        // is tried with two different pockets barred and also with both bars on the same pocket.
        int hit = 1 + i % 6, previous = 1 + (i * 5 + 2) % 6;
        uix->starTMP = hit;
        uix->starTMPLast = previous;
        b.randomStar = true;
        uix->p_randomStar();
        ASSERT_NE(b.starLuza, hit);
        ASSERT_NE(b.starLuza, previous);
        // The drawn pocket becomes the previous star for the next draw, the age returns to 0 and
        // the request is used up.
        EXPECT_EQ(uix->starTMPLast, b.starLuza);
        EXPECT_EQ(b.starCont, 0);
        EXPECT_FALSE(b.randomStar);
    }
}

TEST_F(ScoreDisplay, TheStarAgesOneFramePerStepAndExpiresAfterFrameFour) {
    auto& b = Balance::get();
    target();
    b.randomStar = true;
    // This call answers the request and places the star at age 0; the ageing starts with the next
    // call. The star has five frames, so 4 is its last, and the sixth call in all sends starOff.
    uix->p_randomStar();
    for (int age = 1; age <= 4; ++age) {
        uix->p_randomStar();
        EXPECT_EQ(uix->star->get<platform::SpriteAnim>()->frame(), age);
    }
    EXPECT_EQ(logic->count("starOff"), 0);
    uix->p_randomStar();
    EXPECT_EQ(logic->count("starOff"), 1);
}

TEST_F(ScoreDisplay, StarStepsDoNothingOnDoubleLevels) {
    auto& b = Balance::get();
    b.gameType[2] = 1;
    b.randomStar = true;
    uix->p_randomStar();
    EXPECT_EQ(b.starLuza, 0);
    // The request is left standing, not consumed.
    EXPECT_TRUE(b.randomStar);
    EXPECT_FALSE(uix->star->activeSelf());
}

TEST_F(ScoreDisplay, TheAppearEffectEndsTheStarShot) {
    auto& b = Balance::get();
    target();
    uix->starOn = true;
    b.randomStar = true;
    uix->p_randomStar();
    EXPECT_TRUE(uix->myEffect_5->activeSelf());
    h.run(1);
    EXPECT_FALSE(uix->myEffect_5->activeSelf());
    EXPECT_FALSE(uix->starOn);
}

TEST_F(ScoreDisplay, OnAnimateWaitsForTheEffectsNotForTheText) {
    auto& b = Balance::get();
    b.onEffectScore = true;
    // The flag alone is not enough: an effect must have been started and have ended.
    EXPECT_FALSE(uix->onAnimate());  // nothing started yet
    b.gameType[2] = 1;
    uix->setScore(1);
    EXPECT_FALSE(uix->onAnimate());
    EXPECT_TRUE(b.onEffectScore);
    h.run(1);  // 12 frames at 24 per second
    EXPECT_TRUE(uix->onAnimate());
    EXPECT_FALSE(b.onEffectScore);
    // The end is reported once; the call that returned true also cleared onEffectScore.
    EXPECT_FALSE(uix->onAnimate());
    EXPECT_EQ(uix->textScore[1]->get<platform::Text>()->color.a, 255);  // the text is still up
}

TEST_F(ScoreDisplay, ScoreTextPopsOverThePocketAndFadesAfterThreeSeconds) {
    auto& b = Balance::get();
    b.gameType[2] = 1;
    uix->setScore(5);
    auto* t = uix->textScore[5];
    EXPECT_EQ(t->localScale(), (platform::Vec3{0, 0, 0}));
    // Checked at 1.8 seconds (full size), 3.05 (part way through the fade) and 3.55 (invisible and
    // back to zero scale).
    h.run(1.8f);
    EXPECT_NEAR(t->localScale().x, 1, 1e-4);
    h.run(1.25f);
    int a = t->get<platform::Text>()->color.a;
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 255);
    h.run(0.5f);
    EXPECT_EQ(t->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(t->localScale(), (platform::Vec3{0, 0, 0}));
}

TEST_F(ScoreDisplay, TwoBallsInOnePocketBothScoreAndBothFadesEndInvisible) {
    auto& b = Balance::get();
    b.gameType[2] = 1;
    b.xBonus = 1;
    uix->setScore(3);
    h.run(1);
    // The second ball comes while the first one's text is still up, so two fades are due on one
    // label. Five more seconds outlast both.
    uix->setScore(3);
    EXPECT_EQ(b.myScore, 130);
    EXPECT_EQ(uix->textScore[3]->get<platform::Text>()->color.a, 255);
    h.run(5);
    EXPECT_EQ(uix->textScore[3]->get<platform::Text>()->color.a, 0);
    EXPECT_EQ(uix->textScore[3]->localScale(), (platform::Vec3{0, 0, 0}));
}

TEST_F(ScoreDisplay, ARiseOfTheMultiplierPlaysOneEffectAndOneSoundAFallNone) {
    auto& b = Balance::get();
    // The jump from 1 to 4 is a single rise, so it gives one sound, not three.
    b.xBonus = 4;  // shown value is 1
    uix->setEffect();
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_TRUE(uix->myEffect_1->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_FLOAT_EQ(uix->myEffect_1->position().z, 25);
    h.run(1);
    b.xBonus = 1;
    // The fall is silent, yet myXbonus must still follow it down, since it is the value the next
    // change is compared with.
    uix->setEffect();
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_FALSE(uix->myEffect_1->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_EQ(uix->myXbonus, 1);
}

TEST_F(ScoreDisplay, BlackBallCountChangesPickTheirEffect) {
    auto& b = Balance::get();
    b.numBlackBall = 2;
    uix->setEffect();
    EXPECT_TRUE(uix->myEffect_2->get<platform::SpriteAnim>()->isPlaying());
    EXPECT_FALSE(uix->myEffect_3->get<platform::SpriteAnim>()->isPlaying());
    b.numBlackBall = 3;
    uix->setEffect();
    EXPECT_TRUE(uix->myEffect_3->get<platform::SpriteAnim>()->isPlaying());
    // animator points at the effect started last.
    EXPECT_EQ(uix->animator, uix->myEffect_3->get<platform::SpriteAnim>());
}

TEST_F(ScoreDisplay, RefreshWritesTheCountersAfterTheirDelays) {
    auto& b = Balance::get();
    b.xBonus = 2;
    b.numBlackBall = 1;
    uix->rfUIX();
    // At 0.35 seconds the sound has played but the text is still empty; by 0.45 both numbers are
    // written. The change of the black ball count adds no sndBonus of its own.
    h.run(0.35f);
    EXPECT_EQ(sound->count("sndBonus"), 1);
    EXPECT_EQ(uix->xBonusText->text, "");
    h.run(0.1f);
    EXPECT_EQ(uix->xBonusText->text, " x 2");
    EXPECT_EQ(uix->xBBallText->text, " x 1");
    EXPECT_EQ(uix->bonusText->get<platform::Text>()->text, "Bonus");
}

}  // namespace
