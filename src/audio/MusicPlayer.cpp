#include "audio/MusicPlayer.h"

#include "art/Music.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "game/GameRecord.h"

platform::AudioSource* MusicPlayer::source() const {
    return gameObject ? gameObject->get<platform::AudioSource>() : nullptr;
}

// The loop may still be in the making (a slow phone's start-up leaves the
// rest to the menu's first second): it is taken when the music starts.
void MusicPlayer::start() {
    if (GameRecord::get().settings.isMusic && art::musicMade()) takeClip();
}

void MusicPlayer::takeClip() {
    auto s = source();
    if (s && !s->clip) {
        s->clip = &art::music();
        s->loop = true;
    }
}

void MusicPlayer::update() {
    bool want = GameRecord::get().settings.isMusic;
    if (!want) {
        if (isMusic) setMusic(false);
        if (art::musicHeld()) letGo();  // also what the start-up made before the settings were read
        return;
    }
    if (!isMusic) setMusic(true);
    auto s = source();
    if (!started_ || !s || s->clip) return;
    // Switched on after the start: make the loop again without stalling a frame.
    const auto began = std::chrono::steady_clock::now();
    while (!art::warmMusic() && std::chrono::steady_clock::now() - began < kShareOfAFrame) {
    }
    if (art::musicMade()) play();
}

void MusicPlayer::startMusic() {
    started_ = true;
    if (!GameRecord::get().settings.isMusic) return;  // made and started when switched on
    play();
}

void MusicPlayer::play() {
    auto s = source();
    if (!s) return;
    if (!s->clip) takeClip();
    float target = s->volume();
    s->setVolume(0);
    s->play();
    if (target > 0) platform::startSequence(*gameObject, fadeIn(target));
}

void MusicPlayer::letGo() {
    if (auto s = source(); s && s->clip) {
        s->stop();
        s->clip = nullptr;
    }
    art::forgetMusic();
}

// With three frames and a target of 0.6, the volume goes 0.2, 0.4, 0.6, beginning one frame after
// the start.
platform::Task MusicPlayer::fadeIn(float target) {
    int run = ++fadeRun_;
    for (int i = 1; i <= kFadeInFrames; ++i) {
        co_await platform::nextFrame();
        if (run != fadeRun_) co_return;
        if (auto s = source()) s->setVolume(isMusic ? target * static_cast<float>(i) / kFadeInFrames : 0.0f);
    }
}

void MusicPlayer::setMusic(bool on) {
    ++fadeRun_;
    if (auto s = source()) s->setVolume(on ? 1.0f : 0.0f);
    isMusic = on;
    if (!on) letGo();
}

void MusicPlayer::musicVol(float volume) {
    // Reads the stored setting rather than isMusic, so a step cannot bring back music that was
    // switched off before update noticed.
    if (!GameRecord::get().settings.isMusic) return;
    ++fadeRun_;
    if (auto s = source()) s->setVolume(volume);
}
