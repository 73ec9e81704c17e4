#pragma once
// The watch bar of a game of the world top played back on the table: whose
// game it is and its running score, buttons for x1, x2 and x4 speed and one
// to leave (the back key leaves too). It plays the replay through
// replayDriver at the chosen speed, with pauses for the eye, and while it
// runs nobody else aims or strikes: the table's touch areas, keys and pause
// are off (TableController::watching).
#include <array>
#include <optional>

#include "platform/Math.h"
#include "platform/Picture.h"
#include "platform/Sequence.h"
#include "table/ReplayDriver.h"

namespace platform {
class GameObject;
}

struct ReplayWatch {
    platform::GameObject* gameObject = nullptr;
    platform::GameObject* whoseText = nullptr;
    platform::GameObject* scoreText = nullptr;
    std::array<platform::GameObject*, 3> speedButtons{};  // x1, x2, x4
    platform::GameObject* leaveButton = nullptr;

    static constexpr std::array<int, 3> kSpeeds{1, 2, 4};
    // Game time before a strike (the cue turns to its angle) and before a
    // screen between levels is closed: enough to follow at x1.
    static constexpr float kBeforeStrike = 0.9f;
    static constexpr float kBeforeClose = 2.5f;

    int speed = 1;
    // The chosen speed's button and the others (the scene's pictures and inks).
    struct Look {
        platform::PictureRef picture;
        platform::Color ink{};
    };
    Look chosen, normal;

    void start();
    void update();
    void setSpeed(int times);
    void leave();

private:
    platform::Task drive();
    void refresh();
    std::optional<replayDriver::Driver> driver_;
    int shownScore_ = -1;
};
