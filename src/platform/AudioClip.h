#pragma once
// A sound in memory: interleaved signed 16-bit PCM (channels 1: mono, 2: left,
// right). Made by the game's synthesizer; the audio device plays it.
#include <cstdint>
#include <vector>

namespace platform {

struct AudioClip {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;

    double seconds() const {
        return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / channels / sampleRate;
    }
};

}  // namespace platform
