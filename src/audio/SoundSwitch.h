#pragma once
// The on/off button of sound effects (nameBut "Sound") or music (any other
// name). It shows one of its two looks, the children soundOn and soundOff,
// and on a press flips its own state and writes it into GameRecord. It does not
// read the switch when pressed: the scene controllers bring it in line with
// "onSound" / "offSound", so a button never told starts off.
#include <string>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct SoundSwitch {
    platform::GameObject* gameObject = nullptr;
    platform::GameObject* soundOn = nullptr;
    platform::GameObject* soundOff = nullptr;
    std::string nameBut;
    bool isSound = false;

    void start();
    void onSound();
    void offSound();
    // The button's press.
    void setSound();

    static constexpr auto operations = platform::ops(
        "onSound", &SoundSwitch::onSound,
        "offSound", &SoundSwitch::offSound,
        "setSound", &SoundSwitch::setSound);

private:
    void findLooks();
    void show(bool on);
};
