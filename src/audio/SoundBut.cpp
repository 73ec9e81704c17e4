#include "audio/SoundBut.h"

#include "platform/GameObject.h"
#include "state/Balance.h"

void SoundBut::start() { findLooks(); }

// The looks may be set by the scene or left to be found as children; a
// controller can send onSound before this object's start has run.
void SoundBut::findLooks() {
    if (!gameObject) return;
    if (!soundOn) soundOn = gameObject->findChild("soundOn");
    if (!soundOff) soundOff = gameObject->findChild("soundOff");
}

void SoundBut::show(bool on) {
    findLooks();
    if (soundOn) soundOn->setActive(on);
    if (soundOff) soundOff->setActive(!on);
    isSound = on;
}

void SoundBut::onSound() { show(true); }
void SoundBut::offSound() { show(false); }

void SoundBut::setSound() {
    bool now = !isSound;
    show(now);
    if (nameBut == "Sound") Balance::get().isSound = now;
    else Balance::get().isMusic = now;
}
