#pragma once
// An audio source per object: volume, pan, its own clip, play, play a clip
// once, stop. Changing the volume or the pan changes what this source is
// playing now.
#include <vector>

#include "platform/AudioClip.h"

namespace platform {

struct AudioSource {
    const AudioClip* clip = nullptr;
    bool loop = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    float pan() const { return pan_; }
    void setPan(float p);  // -1 left .. +1 right (AudioPan)
    void play();
    void stop();  // its own clip; one-shots play out
    void playOneShot(const AudioClip& c);
    void playOneShot(const AudioClip& c, float pan);  // at a pan of its own; the source's stays
    ~AudioSource();

private:
    float volume_ = 1;
    float pan_ = 0;
    int mainChannel_ = -1;
    std::vector<int> channels_;
};

}  // namespace platform
