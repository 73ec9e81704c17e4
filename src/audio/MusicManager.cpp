/*
 * Loops the music on the object's AudioSource and follows the isMusic flag in Balance by changing
 * the volume. startMusic plays from zero volume and leaves the rise to the fadeIn coroutine.
 * Volume changes and newer fades raise fadeRun_, which tells a waiting fade to give up.
 */
#include "audio/MusicManager.h"

#include "art/Music.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "state/Balance.h"

platform::AudioSource* MusicManager::source() const {
    return gameObject ? gameObject->get<platform::AudioSource>() : nullptr;
}

void MusicManager::start() {
    auto s = source();
    // A source that already has a clip keeps both that clip and its own loop flag.
    if (s && !s->clip) {
        s->clip = &art::music();
        s->loop = true;
    }
}

void MusicManager::update() {
    bool want = Balance::get().isMusic;
    if (want && !isMusic) setMusic(true);
    else if (!want && isMusic) setMusic(false);
}

void MusicManager::startMusic() {
    auto s = source();
    if (!s) return;
    if (!s->clip) start();
    // Must be read before the volume is zeroed, as it is the level the fade returns to. If it is
    // zero, the music runs muted and no fade starts.
    float target = s->volume();
    s->setVolume(0);
    s->play();
    if (target > 0) platform::startSequence(*gameObject, fadeIn(target));
}

platform::Task MusicManager::fadeIn(float target) {
    int run = ++fadeRun_;
    for (int i = 1; i <= kFadeInFrames; ++i) {
        co_await platform::nextFrame();
        // Tested after the wait, because another call may have set the volume in the meantime.
        if (run != fadeRun_) co_return;
        if (auto s = source()) s->setVolume(isMusic ? target * static_cast<float>(i) / kFadeInFrames : 0.0f);
    }
}

void MusicManager::setMusic(bool on) {
    ++fadeRun_;
    if (auto s = source()) s->setVolume(on ? 1.0f : 0.0f);
    isMusic = on;
}

void MusicManager::musicVol(float volume) {
    if (!Balance::get().isMusic) return;
    ++fadeRun_;
    if (auto s = source()) s->setVolume(volume);
}
