#pragma once
// The sound device through SDL_mixer. open() plugs play, setVolume and stop
// into Engine::audio. Each platform::AudioClip becomes a Mix_Chunk once, converted to
// the device's rate and channels (a clip already in that form is played from
// its own samples, not a copy), and is cached by address for the process
// (clips are made once at start-up and never freed). A play takes a free
// channel of 32; the handle it returns carries the channel and a count of
// plays on it, so a late setVolume or stop from a source whose sound has
// ended never touches the next sound on that channel. When the device does
// not open, it logs once and nothing plays. Voices mix with headroom and a
// soft limiter brings the mix back up without clipping (SoftLimiter).
//
// While nothing plays the device sleeps: once every channel has been quiet
// (stopped, or muted) for a second (the limiter has let go by then), sleepIfSilent() pauses it
// and holds its lock, so SDL's mixing thread waits on that lock instead of
// mixing silence 43 times a second. The next play() (or a muted voice
// turned up) wakes it in the same frame, before the sound starts: the device went quiet on silence and
// comes back on the sound's first sample, so nothing clicks. A pan
// is SDL_mixer's panning effect on the voice's channel with our balance law
// (AudioPan); every play sets its channel's pan, so a channel never keeps
// the pan of the sound before.
#include <array>
#include <memory>
#include <unordered_map>

#include "platform/AudioClip.h"
#include "platform/SoftLimiter.h"

struct Mix_Chunk;


namespace platform::sdl {

class AudioOut {
public:
    static constexpr int kChannels = 32;

    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool open();
    bool isOpen() const { return open_; }

    int play(const platform::AudioClip& clip, float volume, bool loop, float pan = 0);
    void setVolume(int handle, float volume);
    void setPan(int handle, float pan);
    void stop(int handle);

    int conversions() const { return conversions_; }

    // Puts the device to sleep when no channel has played for kQuietBeforeSleep
    // seconds by `now` (the caller's clock, seconds); the loop calls it
    // before it rests.
    void sleepIfSilent(double now);
    bool asleep() const { return asleep_; }
    static constexpr double kQuietBeforeSleep = 1.0;

private:
    Mix_Chunk* chunk(const platform::AudioClip& clip);
    void wake();
    int channelOf(int handle) const;

    bool open_ = false;
    bool subsystem_ = false;
    int rate_ = 44100, channels_ = 2;
    unsigned short format_ = 0;
    std::unordered_map<const platform::AudioClip*, Mix_Chunk*> chunks_;
    std::array<int, kChannels> plays_{};
    int conversions_ = 0;
    unsigned device_ = 0;  // SDL's id of the mixer's device; 0 when unknown
    bool asleep_ = false;
    double quietSince_ = -1;  // when the channels were first seen quiet; -1 while playing
    std::unique_ptr<SoftLimiter> limiter_;  // runs on the device's thread, in the mixer's post-mix step
};

}  // namespace platform::sdl
