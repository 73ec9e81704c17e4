// A shot's outcome: what the balls tell it while the shot runs, and how the
// shot is judged from it (balls pocketed, the black ball lost, no ball hit,
// the foul); and, on the real table, that the controller hears of a fallen
// black ball at the moment it falls.
#include <gtest/gtest.h>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/Ball.h"
#include "table/ShotOutcome.h"
#include "table/TableController.h"

namespace {

TEST(ShotOutcome, WhatTheBallsTellDecidesTheShot) {
    enum Event { Moved, WhiteFell, BlackFell };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int fell;
        bool blackLost, noBallHit, foul;
    } cases[] = {
        {"nothing touched", {}, 0, false, true, true},
        {"a white ball moved", {Moved, Moved}, 0, false, false, false},
        {"two white balls fell", {Moved, WhiteFell, WhiteFell}, 2, false, false, false},
        {"a ball fell without a step of its own", {WhiteFell}, 1, false, false, false},
        {"the black ball fell alone", {BlackFell}, 0, true, true, false},
        {"the black ball fell after a hit", {Moved, WhiteFell, BlackFell}, 1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord b;
        b.level.numActiveBall = 6;
        b.game.numBlackBall = 3;
        ShotOutcome shot;
        shot.blackLost = true;  // left over: the strike clears it
        b.level.numDoubleShoot = 4;
        b.level.numBlackBallContact = 10;
        shot.begin(b.level);
        for (Event e : c.events) {
            if (e == Moved) ShotOutcome::whiteBallMoved(b.level);
            if (e == WhiteFell) ShotOutcome::whiteBallFell(b.level);
            if (e == BlackFell) shot.blackBallFell(b.game);
        }
        EXPECT_EQ(ShotOutcome::ballsFell(b.level), c.fell);
        EXPECT_EQ(b.level.numActiveBall, 6 - c.fell);
        EXPECT_EQ(shot.blackLost, c.blackLost);
        EXPECT_EQ(b.game.numBlackBall, c.blackLost ? 2 : 3);
        EXPECT_EQ(ShotOutcome::noBallHit(b.level), c.noBallHit);
        EXPECT_EQ(shot.foul(b.level), c.foul);
        // The saved game has always held 10 for a hit.
        EXPECT_EQ(b.level.numBlackBallContact, c.noBallHit ? 0 : 10);
        shot.close();
        EXPECT_FALSE(shot.blackLost) << "a judged shot's black ball counts once";
    }
}

TEST(ShotOutcome, EachBlackBallLostIsToldOnceAsItGoesAndNothingElseIsTold) {
    GameRecord b;
    b.game.numBlackBall = 3;
    ShotOutcome shot;
    int told = 0;
    int countWhenTold = -1;
    shot.onBlackBallLost = [&] { ++told, countWhenTold = b.game.numBlackBall; };
    shot.begin(b.level);
    ShotOutcome::whiteBallMoved(b.level);
    ShotOutcome::whiteBallFell(b.level);
    EXPECT_EQ(told, 0) << "white balls cost no black ball";
    shot.blackBallFell(b.game);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(countWhenTold, 2) << "told with the count already down";
    shot.close();
    shot.begin(b.level);
    shot.payFoul(b.game);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(b.game.numBlackBall, 1);
    EXPECT_FALSE(shot.blackLost) << "a foul is no black ball in a pocket";

    ShotOutcome unheard;  // nobody listening: the count still goes down
    unheard.blackBallFell(b.game);
    EXPECT_EQ(b.game.numBlackBall, 0);
}

TEST(ShotOutcome, TheControllerHearsOfTheBlackBallAsItFallsAndTheShotIsNoFoul) {
    support::Harness h;
    auto& b = GameRecord::get();
    platform::random::seed(3);
    scenes::registerScenes();
    h.engine().loadSceneNow(game::scene::kTable);
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5));
    auto& logic = *h.scene().find("gameLogic")->get<TableController>();
    // Straight down, away from the rack, the black ball on the lip of the bottom left pocket.
    logic.blackBall->setPosition(platform::Vec3{-236, -476, 0});
    logic.myCue->setPosition(logic.blackBall->position());
    logic.myCue->setAngle(225);
    logic.setShoot(2);
    ASSERT_TRUE(h.runUntil([&] { return logic.outcome.blackLost; }, 2)) << "told at the capture";
    EXPECT_TRUE(b.holds.onShoot) << "the table is still moving";
    EXPECT_EQ(b.game.numBlackBall, 2);
    ASSERT_TRUE(h.runUntil([&] { return !b.holds.onShoot; }, 20));
    EXPECT_TRUE(platform::log::contains("Потеря шара в лузе"));
    EXPECT_FALSE(platform::log::contains("небыло удара")) << "a lost black ball is not also a foul";
    EXPECT_EQ(b.game.numBlackBall, 2) << "one ball, once";
    EXPECT_FALSE(logic.outcome.blackLost);
}

}  // namespace
