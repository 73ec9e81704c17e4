#include "platform/sdl/AudioOut.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/AudioClip.h"
#include "platform/AudioPan.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform::sdl {
namespace {
constexpr int kPlayLimit = 1 << 20;  // keeps handles positive ints

// Each voice plays below its own level; the limiter makes the mix up.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * SoftLimiter::kHeadroom * MIX_MAX_VOLUME));
}

// Mix_SetPanning takes 0..255 a side; both at 255 removes the effect.
void panChannel(int ch, float pan) {
    StereoGains g = panGains(pan);
    auto side = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    Mix_SetPanning(ch, side(g.left), side(g.right));
}

void limit(void* self, Uint8* stream, int len) {
    // Opened as signed 16-bit: whole frames of int16 samples.
    auto* limiter = static_cast<SoftLimiter*>(self);
    int channels = 2;
    Mix_QuerySpec(nullptr, nullptr, &channels);
    int frames = len / static_cast<int>(sizeof(std::int16_t)) / std::max(1, channels);
    limiter->process(reinterpret_cast<std::int16_t*>(stream), frames, channels);
}
}  // namespace

AudioOut::~AudioOut() {
    auto& dev = Engine::get().audio;
    wake();  // closing waits for the mixing thread, which must not wait on our lock
    if (open_) {
        Mix_SetPostMix(nullptr, nullptr);
        dev.play = nullptr;
        dev.setVolume = nullptr;
        dev.setPan = nullptr;
        dev.stop = nullptr;
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOut::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::error(std::string("no audio: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log::error(std::string("no audio: ") + Mix_GetError());
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate;
    format_ = format;
    channels_ = channels;
    Mix_AllocateChannels(kChannels);
    if (format == AUDIO_S16SYS) {
        limiter_ = std::make_unique<SoftLimiter>(rate);
        Mix_SetPostMix(limit, limiter_.get());
    }
    open_ = true;
#ifndef __EMSCRIPTEN__
    // SDL_mixer does not say which device it opened: the one device playing
    // is ours. (The browser's audio has no mixing thread to put to sleep.)
    for (SDL_AudioDeviceID id = 1; id < 32 && device_ == 0; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
#endif

    auto& dev = Engine::get().audio;
    dev.play = [this](const platform::AudioClip& c, float v, bool loop, float pan) { return play(c, v, loop, pan); };
    dev.setVolume = [this](int h, float v) { setVolume(h, v); };
    dev.setPan = [this](int h, float pan) { setPan(h, pan); };
    dev.stop = [this](int h) { stop(h); };
    return true;
}

Mix_Chunk* AudioOut::chunk(const platform::AudioClip& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* result = nullptr;
    if (!clip.samples.empty() && clip.sampleRate > 0 && (clip.channels == 1 || clip.channels == 2)) {
        ++conversions_;
        int bytes = static_cast<int>(clip.samples.size() * sizeof(int16_t));
        SDL_AudioCVT cvt;
        int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                      format_, static_cast<Uint8>(channels_), rate_);
        if (built == 0) {
            // Already in the device's form (the music): played from the
            // clip's own samples, which live for the process, not a copy.
            result = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples.data())),
                                       static_cast<Uint32>(bytes));
        } else if (built > 0) {
            cvt.len = bytes;
            cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult)));
            if (cvt.buf) {
                std::memcpy(cvt.buf, clip.samples.data(), static_cast<size_t>(bytes));
                if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                    // Mix_FreeChunk frees abuf with SDL_free because `allocated` is set.
                    result = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
                    if (result) {
                        result->allocated = 1;
                        result->abuf = cvt.buf;
                        result->alen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : bytes);
                        result->volume = MIX_MAX_VOLUME;
                        cvt.buf = nullptr;
                    }
                }
                SDL_free(cvt.buf);
            }
        }
        if (!result) log::error(std::string("cannot convert a sound: ") + SDL_GetError());
    }
    chunks_.emplace(&clip, result);
    return result;
}

void AudioOut::sleepIfSilent(double now) {
    if (!open_ || asleep_ || device_ == 0) return;
    // A muted voice (the music switched off) is as good as none: asleep, it
    // only stops moving on, and it wakes the device when turned up.
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_Playing(ch) && Mix_Volume(ch, -1) > 0) {
            quietSince_ = -1;
            return;
        }
    if (quietSince_ < 0) quietSince_ = now;
    if (now - quietSince_ < kQuietBeforeSleep) return;
    // Paused first, so the thread's last buffer is silence; then held, so it waits.
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    asleep_ = true;
}

void AudioOut::wake() {
    if (!asleep_) return;
    asleep_ = false;
    quietSince_ = -1;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

int AudioOut::play(const platform::AudioClip& clip, float volume, bool loop, float pan) {
    if (!open_) return -1;
    Mix_Chunk* c = chunk(clip);
    if (!c) return -1;
    wake();
    quietSince_ = -1;
    int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= kChannels) return -1;  // every channel busy: this sound is dropped
    Mix_Volume(ch, mixVolume(volume));
    panChannel(ch, pan);
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) return -1;
    plays_[static_cast<size_t>(ch)] = (plays_[static_cast<size_t>(ch)] + 1) % kPlayLimit;
    return plays_[static_cast<size_t>(ch)] * kChannels + ch;
}

int AudioOut::channelOf(int handle) const {
    if (!open_ || handle < 0) return -1;
    int ch = handle % kChannels;
    return plays_[static_cast<size_t>(ch)] == handle / kChannels ? ch : -1;
}

void AudioOut::setVolume(int handle, float volume) {
    int ch = channelOf(handle);
    if (ch < 0) return;
    if (mixVolume(volume) > 0) wake();
    Mix_Volume(ch, mixVolume(volume));
}

void AudioOut::setPan(int handle, float pan) {
    int ch = channelOf(handle);
    if (ch >= 0) panChannel(ch, pan);
}

void AudioOut::stop(int handle) {
    int ch = channelOf(handle);
    if (ch >= 0) Mix_HaltChannel(ch);
}

}  // namespace platform::sdl
