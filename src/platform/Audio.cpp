#include "platform/Audio.h"

namespace platform {

int AudioDevice::playClip(const platform::AudioClip& clip, float volume, bool loop) {
    if (history.size() >= 1024) history.erase(history.begin(), history.begin() + 512);
    history.push_back({&clip, volume, loop});
    return play ? play(clip, volume, loop) : -1;
}

}  // namespace platform
