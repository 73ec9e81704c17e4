#pragma once
// The table's head-up display: the points of each pocketed white ball (a
// "+points" text over the pocket with its effect), the multiplier and
// black-ball counters with their change effects, and the target star of
// Target levels. The ball part sends setScore when a capture clip ends; the
// table controller sends refreshCounters, randomStar, clearStar and placeStar and asks
// onAnimate before it counts a shot as at rest; the shot's outcome calls
// blackBallLost as a black ball is lost.
#include <array>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
struct SpriteAnim;
struct Text;
}  // namespace platform

struct ScoreDisplay {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject* xBonus = nullptr;
    platform::GameObject* xBBall = nullptr;
    int myXbonus = 0;
    int numBlackBall = 0;
    platform::SpriteAnim* animator = nullptr;
    platform::GameObject* myEffect_1 = nullptr;
    platform::GameObject* myEffect_2 = nullptr;
    platform::GameObject* myEffect_3 = nullptr;
    platform::GameObject* bonusText = nullptr;
    platform::GameObject* bbText = nullptr;
    platform::GameObject* gameLogic = nullptr;
    platform::GameObject* myEffect_5 = nullptr;
    platform::GameObject* star = nullptr;
    bool scoreOn = false;
    bool starOn = false;
    int starTMP = 0;
    int starTMPLast = 0;
    platform::Text* xBonusText = nullptr;
    platform::Text* xBBallText = nullptr;
    // By pocket, 0 empty: the capture effect (Effect_Score_0n) and the points text (Text_Score_0n).
    std::array<platform::GameObject*, 7> effectScore{};
    std::array<platform::GameObject*, 7> textScore{};
    // Receives sndBonus when the multiplier rises.
    platform::GameObject* effects = nullptr;
    // The running score on the head-up bar: it counts up to the game's score.
    platform::GameObject* scoreValue = nullptr;
    float shownScore = 0;
    // Seconds left of the red pulse of the black-ball counter after a loss.
    float lostPulse = 0;
    static constexpr float kPulseTime = 1.2f;
    // The bar's score climbs at least this many points a second, faster for big gains.
    static constexpr float kCountRate = 400;

    void start();
    void update();
    void setScore(int numPocket);
    void refreshCounters();
    void setCounterTexts();
    void setEffect();
    // A black ball gained: the counter at once, with its gain effect.
    void refreshBlackBalls();
    // The multiplier at once (the winning shot, which refreshes no counters).
    void refreshMultiplier();
    // A black ball lost: the counters' next refresh shows it with the loss
    // effect and the red beat, when the counter comes down.
    void blackBallLost();
    void randomStar();
    void placeRandomStar();
    // The star randomStar asked for, 0.5 s on, unless a strike placed it first.
    void placeStarDue(int ticket);
    // A strike places every star still due at once: a star that appeared
    // under rolling balls would make the shot's score hang on frame times.
    // The table controller sends it at every strike.
    void placeDueStars();
    void clearStar();
    void placeStar();
    // True once every started score effect has finished (clears onEffectScore).
    bool onAnimate();

    // Room kept between a points text and the window's edge (canvas units).
    static constexpr float kEdgeMargin = 12;

    static constexpr auto operations = platform::ops(
        "setScore", &ScoreDisplay::setScore,
        "refreshCounters", &ScoreDisplay::refreshCounters,
        "setCounterTexts", &ScoreDisplay::setCounterTexts,
        "setEffect", &ScoreDisplay::setEffect,
        "refreshBlackBalls", &ScoreDisplay::refreshBlackBalls,
        "refreshMultiplier", &ScoreDisplay::refreshMultiplier,
        "randomStar", &ScoreDisplay::randomStar,
        "placeStarDue", &ScoreDisplay::placeStarDue,
        "placeDueStars", &ScoreDisplay::placeDueStars,
        "clearStar", &ScoreDisplay::clearStar,
        "placeStar", &ScoreDisplay::placeStar);

private:
    int writtenScore_ = -1;  // the figure last written on the bar
    bool lossToShow_ = false;  // a black ball was lost since the counters' last refresh
    int starAsked_ = 0;   // randomStar's tickets, in order
    int starPlaced_ = 0;  // the last ticket placed
    int strikes_ = 0;     // strikes seen (placeDueStars runs at each)
    void placeAtAnchor(platform::GameObject* effect, const char* anchor);
    platform::Task fadeText(platform::GameObject* text);
    platform::Task AfterPlayingEffect(platform::SpriteAnim* player, int strikesAtStart);
};
