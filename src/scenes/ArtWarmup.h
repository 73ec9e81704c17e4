#pragma once
// Makes the synthesized sounds and the music loop while the start-up screen
// waits for the settings, so the menu does not stall for them when it opens.
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

namespace scenes {

struct ArtWarmup {
    platform::GameObject* gameObject = nullptr;

    void start();
    void warm();

    static constexpr auto operations = platform::ops(
        "warm", &ArtWarmup::warm);
};

}  // namespace scenes
