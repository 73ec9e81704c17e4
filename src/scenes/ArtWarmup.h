#pragma once
// Makes the synthesized sounds and the music loop while the start-up screen
// waits for the settings, so the menu does not stall for them when it opens:
// one clip or one slice of the music a frame, so no frame stalls either.
#include "platform/Ops.h"
#include "platform/Sequence.h"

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

private:
    platform::Task warmUp();
};

}  // namespace scenes
