#include "audio/SoundSwitch.h"

#include "platform/GameObject.h"
#include "game/GameRecord.h"
#include "game/SettingsFile.h"

void SoundSwitch::start() { findLooks(); }

// The looks may be set by the scene or left to be found as children; a
// controller can send onSound before this object's start has run.
void SoundSwitch::findLooks() {
    if (!gameObject) return;
    if (!soundOn) soundOn = gameObject->findChild("soundOn");
    if (!soundOff) soundOff = gameObject->findChild("soundOff");
}

void SoundSwitch::show(bool on) {
    findLooks();
    if (soundOn) soundOn->setActive(on);
    if (soundOff) soundOff->setActive(!on);
    isSound = on;
}

void SoundSwitch::onSound() { show(true); }
void SoundSwitch::offSound() { show(false); }

void SoundSwitch::setSound() {
    bool now = !isSound;
    show(now);
    if (nameBut == "Sound") GameRecord::get().settings.isSound = now;
    else GameRecord::get().settings.isMusic = now;
    settingsFile::save();
}
