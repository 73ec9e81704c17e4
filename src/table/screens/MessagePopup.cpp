/*
 * Turns message keys into timed popups, one at a time. A key that finds the popup idle is composed
 * at once; any other goes into listStr with its bonus in listBonus, and the onStrPause sequence
 * plays the queue out. compose sets text and timing, calls showOn and schedules showOff, whose
 * finished slide clears isOn; that flag is what the queue waits for. listCont counts the keys
 * queued in the current run and listOut those already shown, and both return to 0 when the run
 * ends.
 */
#include "table/screens/MessagePopup.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/GeneralText.h"
#include "game/ScoreText.h"
#include "game/Scoring.h"
#include "table/ShotOutcome.h"

// The bonus a key announces, taken when the key arrives: that is when it was
// booked, and a queued key may be shown after the next strike has reset the
// counters the bonus came from.
int MessagePopup::bonusOf(const std::string& key) {
    auto& b = GameRecord::get();
    int level = std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.priceBall.size()) - 1);
    if (key == "great")
        return scoring::multiBallBonus(ShotOutcome::ballsFell(b.level), b.levels.priceBall[level], b.settings.isDiff);
    // The count is read here, so a queued "win" keeps the bonus of this moment even if black balls
    // change before it is shown.
    if (key == "win") return scoring::winBonus(b.game.numBlackBall, b.levels.winBonus);
    return 0;
}

void MessagePopup::setText(const std::string& key) {
    // While a queue run is under way a new key joins it, even in the frame
    // between two messages, so keys always come out in the order they came in.
    if (!isOn && listCont == 0) {
        setTextCor(key);
        return;
    }
    // Slots are reused from 0 after each run, so the vectors only grow when one run outlasts them:
    // with the initial five slots, the sixth key has slot 5, is appended, and listBonus is resized
    // to six to match.
    auto slot = static_cast<size_t>(listCont);
    if (slot < listStr.size())
        listStr[slot] = key;
    else
        listStr.push_back(key);
    if (listBonus.size() < listStr.size()) listBonus.resize(listStr.size());
    listBonus[slot] = bonusOf(key);
    listCont += 1;
    // Only the first key of a run starts the sequence. Later keys raise listCont, which the
    // running sequence checks after each message, so a second start would show entries twice.
    if (listCont == 1) platform::startSequence(*gameObject, onStrPause());
}

platform::Task MessagePopup::onStrPause() {
    while (isOn) co_await platform::nextFrame();
    // compose sets isOn through showOn, so the sequence started below for the next key waits until
    // this message has slid out.
    compose(listStr[static_cast<size_t>(listOut)], listBonus[static_cast<size_t>(listOut)]);
    listOut += 1;
    if (listOut < listCont) {
        platform::startSequence(*gameObject, onStrPause());
    } else {
        // Resetting both counters ends the run; setText may then show a key directly again once
        // isOn is false.
        listCont = 0;
        listOut = 0;
    }
}

void MessagePopup::setTextCor(const std::string& key) { compose(key, bonusOf(key)); }

void MessagePopup::compose(const std::string& key, int bonus) {
    auto& b = GameRecord::get();
    myStr = key;
    int level = std::clamp(b.game.numLevel, 0, static_cast<int>(b.levels.gameType.size()) - 1);
    std::string text;
    bool known = true;
    if (key == "complete") {
        text = generalText(text::LevelComplete), myTime = 1.5f, myPause = 0;
        // The delay counts from now, not from the end of the message: showOff comes at 1.5 s and
        // its slide ends at about 2.1 s, so setStatistic runs while the popup is still leaving.
        platform::invoke(*this, "setStatistic", 2.0f);
    } else if (key == "win") {
        text = generalText(text::BlackBallsTimes) + " " + std::to_string(b.game.numBlackBall) + " : + " +
               std::to_string(bonus);
        myTime = 5, myPause = 0;
    } else if (key == "present") {
        text = generalText(text::NoVideoGift), myTime = 5, myPause = 0;
    } else if (key == "set750") {
        text = generalText(text::Spare750), myTime = 3, myPause = 0;
    } else if (key == "set1500") {
        text = generalText(text::Spare1500), myTime = 3, myPause = 0;
    } else if (key == "set2500") {
        text = generalText(text::Spare2500), myTime = 3, myPause = 0;
    } else if (key == "gameover") {
        text = generalText(text::GameOver), myTime = 3, myPause = 0;
        // Here the popup is gone first: showOff at 3 s plus the 0.6 s slide ends before the 4 s
        // call.
        platform::invoke(*this, "gameOver", 4.0f);
    } else if (key == "continue") {
        text = generalText(text::ContinueGame), myTime = 1.5f, myPause = 0;
    } else if (key == "continueScore") {
        text = generalText(text::TotalScore) + scoreText(b.game.myScore), myTime = 1.5f, myPause = 0;
    } else if (key == "nextlevel") {
        text = generalText(text::LevelShort) + std::to_string(b.game.numLevel) + "/" +
               std::to_string(b.tuning.maxNumLevel) + "  " + generalText(text::Type) +
               (b.levels.gameType[level] == levelTables::bonusTarget ? generalText(text::Target)
                                                                     : generalText(text::Double));
        myTime = 3;
        // The first level waits for the table to appear.
        myPause = b.game.numLevel == 1 ? 1.0f : 0.0f;
        // Uses the same delay as the slide in showOn, so sndLoad is sent as the popup starts to
        // move.
        platform::invoke(*this, "sndLoad", myPause);
    } else if (key == "foulcontact") {
        text = generalText(text::NoContact), myTime = 3, myPause = 0;
    } else if (key == "great") {
        text = generalText(text::Excellent) + std::to_string(bonus) + generalText(text::Points), myTime = 3,
        myPause = 0;
    } else if (key == "noSend") {
        text = generalText(text::ConnectionError), myTime = 3, myPause = 0;
    } else if (key == "disable") {
        text = generalText(text::ContinuedNotRated), myTime = 3, myPause = 0;
    } else {
        known = false;  // keeps the previous text and timing
    }
    if (known && myText)
        if (auto t = myText->get<platform::Text>()) t->text = text;
    showOn();
    // myTime runs from this call and includes myPause: on level 1 "nextlevel" starts to move after
    // 1 s and is told to leave at 3 s, which leaves 2 s, slide included.
    platform::invoke(*this, "showOff", myTime);
}

void MessagePopup::showOn() {
    if (isOn) return;
    platform::tween::moveLocalX(*gameObject, -2, 0.6f, platform::Ease::OutCubic, myPause);
    // Set at once, not when the slide ends, so that keys arriving during the delay or the slide
    // are queued.
    isOn = true;
}

void MessagePopup::showOff() {
    if (!isOn) return;
    platform::tween::moveLocalX(*gameObject, -1000, 0.6f, platform::Ease::InCubic, 0, [this] {
        gameObject->setLocalPosition(platform::Vec3{1000, 0, 0});
        // Cleared only after the panel is back at its start on the right; clearing it earlier
        // would let the next message start its slide while this one is still moving.
        isOn = false;
    });
}

void MessagePopup::setStatistic() {
    if (myGameLogic) myGameLogic->send("showStatistic");
}

void MessagePopup::gameOver() {
    if (myGameLogic) myGameLogic->send("setGameOverTV");
}

void MessagePopup::sndLoad() {
    if (myGameLogic) myGameLogic->send("sndLoad");
}
