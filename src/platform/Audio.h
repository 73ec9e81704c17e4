#pragma once
// The sound device as the game sees it. The front end plugs SDL_mixer in;
// without it (tests, --headless) plays are only recorded.
#include <functional>
#include <vector>

#include "platform/AudioClip.h"

namespace platform {

struct AudioPlay {
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    float pan = 0;  // -1 left .. +1 right (AudioPan)
};

struct AudioDevice {
    // Returns a channel handle (or -1).
    std::function<int(const AudioClip&, float volume, bool loop, float pan)> play;
    std::function<void(int channel, float volume)> setVolume;
    std::function<void(int channel, float pan)> setPan;
    std::function<void(int channel)> stop;

    std::vector<AudioPlay> history;  // bounded record of plays, for tests
    // One-shots are not played (a game played ahead at once would sound all
    // its knocks together); loops go on.
    bool oneShotsMuted = false;
    int playClip(const AudioClip& clip, float volume, bool loop, float pan = 0);
};

}  // namespace platform
