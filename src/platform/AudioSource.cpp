/*
 * Keeps one main channel for the source's own clip and a short list of recent one-shot channels.
 * Volume and pan changes are stored first and then passed to those channels, so later plays start
 * with them even if the device has no hook for live changes.
 */
#include "platform/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace platform {

void AudioSource::setVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume_) return;  // what plays already has it
    volume_ = v;
    auto& dev = Engine::get().audio;
    if (!dev.setVolume) return;
    if (mainChannel_ >= 0) dev.setVolume(mainChannel_, volume_);
    for (int c : channels_) dev.setVolume(c, volume_);
}

void AudioSource::setPan(float p) {
    p = std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
    if (p == pan_) return;
    pan_ = p;
    auto& dev = Engine::get().audio;
    if (!dev.setPan) return;
    if (mainChannel_ >= 0) dev.setPan(mainChannel_, pan_);
    for (int c : channels_) dev.setPan(c, pan_);
}

void AudioSource::play() {
    if (!clip) return;
    auto& dev = Engine::get().audio;
    // Starting again cuts the earlier play; otherwise its channel number would be lost and nothing
    // here could stop it.
    if (mainChannel_ >= 0 && dev.stop) dev.stop(mainChannel_);
    mainChannel_ = dev.playClip(*clip, volume_, loop, pan_);
}

void AudioSource::stop() {
    auto& dev = Engine::get().audio;
    if (mainChannel_ >= 0 && dev.stop) dev.stop(mainChannel_);
    mainChannel_ = -1;
}

void AudioSource::playOneShot(const platform::AudioClip& c) { playOneShot(c, pan_); }

void AudioSource::playOneShot(const platform::AudioClip& c, float pan) {
    int ch = Engine::get().audio.playClip(c, volume_, false, std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f);
    if (ch < 0) return;
    // Only a handful of recent one-shots need their volume followed.
    channels_.erase(std::remove(channels_.begin(), channels_.end(), ch), channels_.end());
    // A ninth channel pushes out the oldest, which plays on but no longer follows volume or pan
    // changes.
    if (channels_.size() >= 8) channels_.erase(channels_.begin());
    channels_.push_back(ch);
}

AudioSource::~AudioSource() {
    // Only the source's own clip is cut here, so a one-shot can outlast the object that started
    // it.
    auto& dev = Engine::get().audio;
    if (mainChannel_ >= 0 && dev.stop) dev.stop(mainChannel_);
}

}  // namespace platform
