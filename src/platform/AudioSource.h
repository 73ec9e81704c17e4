#pragma once
// An audio source per object: volume, its own clip, play, play a clip once.
// Changing the volume changes what this source is playing now.
#include <vector>

#include "platform/AudioClip.h"

namespace platform {

struct AudioSource {
    const AudioClip* clip = nullptr;
    bool loop = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    void play();
    void playOneShot(const AudioClip& c);
    ~AudioSource();

private:
    float volume_ = 1;
    int mainChannel_ = -1;
    std::vector<int> channels_;
};

}  // namespace platform
