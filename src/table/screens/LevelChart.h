#pragma once
// The level chart: a pair of bars per level, the player's score beside the
// best listed game's. In the table scene it slides in after a won level,
// grows the level's bar while counting the total up (3 points a frame),
// marks a new level best and, once closed, tells the controller to go on
// ("showAd"). In the menu it draws one line of the top list without motion.
#include <array>
#include <string>
#include <vector>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
}

struct LevelChart {
    platform::GameObject* gameObject = nullptr;

    platform::GameObject *l1 = nullptr, *l2 = nullptr, *l3 = nullptr, *l4 = nullptr, *l5 = nullptr, *l6 = nullptr,
                         *l7 = nullptr, *l8 = nullptr, *l9 = nullptr;
    platform::GameObject *l1t = nullptr, *l2t = nullptr, *l3t = nullptr, *l4t = nullptr, *l5t = nullptr,
                         *l6t = nullptr, *l7t = nullptr, *l8t = nullptr, *l9t = nullptr;
    platform::GameObject* totalScore = nullptr;
    platform::GameObject* myGameLogic = nullptr;
    platform::GameObject* plusText = nullptr;
    platform::GameObject* plusTextEffect = nullptr;  // Animator with the state "TopAnim"
    platform::GameObject* bestResult = nullptr;
    platform::GameObject* effects = nullptr;
    std::array<platform::GameObject*, 10> statLine{};  // by level, 0 empty
    std::array<platform::GameObject*, 10> statLineTop{};
    float maxHeight = 160;
    bool setPause = false;

    void start();
    void showStatistic();
    void addScore();
    void setOff();
    void clearPause();
    void showMenuStatistic(const std::vector<int>& line);

    // Height of a bar for a level score: a full bar at maxForStat.
    float heightOf(int score) const;

    static constexpr auto operations = platform::ops(
        "showStatistic", &LevelChart::showStatistic,
        "clearPause", &LevelChart::clearPause,
        "showMenuStatistic", &LevelChart::showMenuStatistic);

private:
    void fillLines();
    platform::Task scoreAnim();
};
