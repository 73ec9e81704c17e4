#pragma once
// The music player: loops the menu music on the AudioSource of its own
// object. It follows GameRecord::settings.isMusic every frame. With music off
// nothing of the loop is made or held: switching it off stops the loop and
// lets it go, switching it on makes it again a few milliseconds a frame and
// starts it from the top with the fade-in.
// The menu sends "startMusic" 1 s after it starts and "musicVol" steps
// while it fades the music out before a game.
#include <chrono>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
struct AudioSource;
}  // namespace platform

struct MusicPlayer {
    platform::GameObject* gameObject = nullptr;
    bool isMusic = true;

    void start();
    void update();

    void startMusic();
    void setMusic(bool on);
    // Only while music is on; a fade with music off changes nothing.
    void musicVol(float volume);

    static constexpr auto operations = platform::ops(
        "startMusic", &MusicPlayer::startMusic,
        "musicVol", &MusicPlayer::musicVol);

    // The loop's first sample is not silent: ramp up over a few frames.
    static constexpr int kFadeInFrames = 3;
    // What making the loop again may take of a frame after music is switched on.
    static constexpr std::chrono::microseconds kShareOfAFrame{4000};

private:
    platform::AudioSource* source() const;
    void takeClip();
    void play();
    void letGo();
    platform::Task fadeIn(float target);
    int fadeRun_ = 0;  // a newer volume change ends a running fade-in
    bool started_ = false;  // the menu has asked for the music
};
