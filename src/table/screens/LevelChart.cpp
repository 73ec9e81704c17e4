/*
 * Draws two rows of bars from the per-level scores in the game record, scaled by heightOf. In the
 * table scene showStatistic sets the bars, slides the chart in and then starts scoreAnim, which
 * counts the finished level's points up and stores them. setPause is raised for that whole stretch
 * and lowered by clearPause, and only then does setOff slide the chart away and report to the
 * controller. showMenuStatistic fills the same bars from a given line at once.
 */
#include "table/screens/LevelChart.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/GeneralText.h"
#include "game/ScoreText.h"

using platform::GameObject;

namespace {

constexpr platform::Color kPlayed{249, 198, 132, 255};

// A missing bar or component is skipped, so a scene may leave some out; colour and say work the
// same way.
void setHeight(GameObject* bar, float h) {
    if (!bar) return;
    if (auto r = bar->get<platform::Rect>()) r->height = h;
}

void colour(GameObject* bar) {
    if (!bar) return;
    if (auto i = bar->get<platform::Image>()) i->color = kPlayed;
}

void say(GameObject* label, const std::string& s) {
    if (!label) return;
    if (auto t = label->get<platform::Text>()) t->text = s;
}

// Capped at 9 because the bar arrays end at index 9: a maxNumLevel of 12 still gives nine levels,
// and a negative one gives none.
int levelsShown() { return std::clamp(GameRecord::get().tuning.maxNumLevel, 0, 9); }

}  // namespace

// The index is the level number. The show methods call this themselves, so they do not depend on
// start having run.
void LevelChart::fillLines() {
    statLine = {nullptr, l1, l2, l3, l4, l5, l6, l7, l8, l9};
    statLineTop = {nullptr, l1t, l2t, l3t, l4t, l5t, l6t, l7t, l8t, l9t};
}

void LevelChart::start() {
    if (plusText) plusText->setActive(false);
    fillLines();
}


float LevelChart::heightOf(int score) const {
    int full = GameRecord::get().tuning.maxForStat;
    // With maxHeight 160 and maxForStat 800, 200 points give 40 and 1000 points give 200, cut to
    // 160 below. A maxForStat of zero or less gives a full bar instead of a division by zero.
    float h = full > 0 ? maxHeight / static_cast<float>(full) * static_cast<float>(score) : maxHeight;
    return std::min(h, maxHeight);
}

void LevelChart::showStatistic() {
    auto& b = GameRecord::get();
    fillLines();
    // Makes setOff ignore requests until the slide and the count are over.
    setPause = true;
    if (plusText) plusText->setActive(false);
    const auto& stat = *b.game.levelStat;
    for (int i = 1; i <= levelsShown(); ++i) {
        if (stat[i] != 0) {
            colour(statLine[i]);
            setHeight(statLine[i], heightOf(stat[i]));
        } else {
            setHeight(statLine[i], 0);
        }
    }
    int sum = 0;
    for (int i = 1; i <= levelsShown(); ++i) {
        if (b.top.levelStatTop[i] != 0) {
            setHeight(statLineTop[i], heightOf(b.top.levelStatTop[i]));
            sum += b.top.levelStatTop[i];
        } else {
            setHeight(statLineTop[i], 0);
        }
    }
    // Slot 10 has no bar but belongs to the total; levels above levelsShown are left out of it.
    say(bestResult, generalText(text::HiScore) + scoreText(sum + b.top.levelStatTop[10]));
    // The count starts from the tween's end callback, so the bar grows only once the chart has
    // arrived.
    platform::tween::moveX(*gameObject, -2, 0.6f, platform::Ease::OutCubic, 0,
                           [this] { platform::startSequence(*gameObject, scoreAnim()); });
}

void LevelChart::addScore() { platform::startSequence(*gameObject, scoreAnim()); }

platform::Task LevelChart::scoreAnim() {
    auto& b = GameRecord::get();
    // Held to 1 at the lowest because slot 0 has no bar.
    int level = std::clamp(b.game.numLevel, 1, 9);
    GameObject* bar = statLine[static_cast<size_t>(level)];
    colour(bar);
    float h = 0;
    int d = 0;
    // One step a frame. For 10 points d runs 3, 6, 9, 12, so with a total of 110 the label reads
    // 103, 106, 109, 112 and the line after the loop sets it to 110. Zero points skip the loop and
    // leave h at 0.
    while (d < b.game.myScoreStat) {
        d += 3;
        h = heightOf(d);
        setHeight(bar, h);
        say(totalScore, generalText(text::TotalScore) + scoreText(b.game.myScore - b.game.myScoreStat + d));
        co_await platform::nextFrame();
    }
    say(totalScore, generalText(text::TotalScore) + scoreText(b.game.myScore));
    (*b.game.levelStat)[static_cast<size_t>(level)] = b.game.myScoreStat;
    if (plusText) {
        platform::Vec3 at = bar ? bar->localPosition() : platform::Vec3{};
        // Placed from the bar's own position plus its final height: a bar 40 high puts the label
        // 55 above that position.
        plusText->setLocalPosition(platform::Vec2{at.x - 3, at.y + 15 + h});
        say(plusText, "+" + std::to_string(b.game.myScoreStat));
    }
    platform::Animator* anim = plusTextEffect ? plusTextEffect->get<platform::Animator>() : nullptr;
    // Stopped before the label appears, so that the animation runs only for a new best.
    if (anim) anim->speed = 0;
    if (plusText) plusText->setActive(true);
    // Strictly more is needed: equalling the listed score is no new best.
    if (b.top.levelStatTop[static_cast<size_t>(level)] < b.game.myScoreStat) {
        if (anim) {
            anim->speed = 1;
            anim->play("TopAnim");
        }
        if (effects) effects->send("sndstars");
        b.game.numNewRecord += 1;
    }
    platform::invoke(*this, "clearPause", 1.5f);
}

void LevelChart::setOff() {
    if (setPause) return;
    // Raised again so that a second request during the slide out is dropped.
    setPause = true;
    // The canvas width the window shows, in layout units (the chart's own
    // units), not pixels: a small window would park it over the table.
    float w = 2 * platform::view::canvasHalfExtent().x;
    // w is captured by value because the callback runs after setOff has returned. With a half
    // width of 400, w is 800: the chart leaves to -1600 and is then parked at 1600.
    platform::tween::moveX(*gameObject, -2 * w, 0.6f, platform::Ease::InCubic, 0, [this, w] {
        if (plusText) plusText->setActive(false);
        // Parked on the right, ready to come in from there next time.
        gameObject->setPosition(platform::Vec3{2 * w, gameObject->position().y, 0});
        // Sent from the callback, so the controller goes on only after the chart has left.
        if (myGameLogic) myGameLogic->send("showAd");
    });
}

void LevelChart::clearPause() { setPause = false; }

void LevelChart::showMenuStatistic(const std::vector<int>& line) {
    auto& b = GameRecord::get();
    fillLines();
    // A line shorter than eleven entries is read as if the rest were zero, so an empty one draws
    // no player bars.
    auto at = [&](size_t i) { return i < line.size() ? line[i] : 0; };
    if (plusText) plusText->setActive(false);
    int player = 0;
    for (int i = 1; i <= levelsShown(); ++i) {
        int s = at(static_cast<size_t>(i));
        if (s != 0) {
            colour(statLine[i]);
            setHeight(statLine[i], heightOf(s));
            player += s;
        } else {
            setHeight(statLine[i], 0);
        }
    }
    int top = 0;
    for (int i = 1; i <= levelsShown(); ++i) {
        if (b.top.levelStatTop[i] != 0) {
            setHeight(statLineTop[i], heightOf(b.top.levelStatTop[i]));
            top += b.top.levelStatTop[i];
        } else {
            // Here a level without a listed score keeps a stub 5 units high, where showStatistic
            // uses 0.
            setHeight(statLineTop[i], 5);
        }
    }
    say(bestResult, generalText(text::HiScore) + scoreText(top + b.top.levelStatTop[10]));
    // Entry 10 is added without a bar: 100 and 50 on two levels and 20 in entry 10 show 170.
    say(totalScore, generalText(text::TotalScore) + scoreText(player + at(10)));
}
