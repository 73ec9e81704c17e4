/*
 * Records each request before handing it to the plugged-in player; a muted one-shot returns -1
 * unrecorded, and loops still go through.
 */
#include "platform/Audio.h"

namespace platform {

int AudioDevice::playClip(const platform::AudioClip& clip, float volume, bool loop, float pan) {
    if (oneShotsMuted && !loop) return -1;
    if (history.size() >= 1024) history.erase(history.begin(), history.begin() + 512);
    history.push_back({&clip, volume, loop, pan});
    return play ? play(clip, volume, loop, pan) : -1;
}

}  // namespace platform
