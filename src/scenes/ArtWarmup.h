#pragma once
// Makes the menu's pictures, the synthesized sounds and (with music on) the
// music loop while the start-up screen waits for the settings, and goes on
// in the menu with what a slow phone has not made by then, so neither the
// menu nor the music nor the table stalls for them: a few milliseconds of it
// a frame, so no frame stalls either.
#include <chrono>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
}

namespace scenes {

struct ArtWarmup {
    platform::GameObject* gameObject = nullptr;
    // Half a frame at 60 Hz: the rest is the frame's own.
    static constexpr std::chrono::microseconds kShareOfAFrame{8000};

    void start();
    void warm();

    static constexpr auto operations = platform::ops(
        "warm", &ArtWarmup::warm);

private:
    platform::Task warmUp();
};

}  // namespace scenes
