/*
 * Every effect method goes through playOne, which makes sure the clip is filled and hands it to
 * the AudioSource found at that moment. Clips are filled by start or by the first request that
 * meets an empty one, whichever comes first. update compares Balance with isSound and touches the
 * volume only when they differ. With no game object or no source, requests do nothing.
 */
#include "audio/SoundManadger.h"

#include "art/Sounds.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "state/Balance.h"

using art::SoundId;

void SoundManadger::start() { fillClips(); }

void SoundManadger::fillClips() {
    // Takes the pointer by reference and skips one already set, so a scene's own clip survives and
    // fillClips may run again.
    auto fill = [](const art::Clip*& c, SoundId id) {
        if (!c) c = &art::sound(id);
    };
    fill(SndWin, SoundId::Win);
    fill(SndShoot, SoundId::Shoot);
    fill(SndLuza, SoundId::Luza);
    fill(SndApplod, SoundId::Applod);
    fill(SndBB, SoundId::BB);
    fill(SndBonus, SoundId::Bonus);
    fill(SndGameOver, SoundId::GameOver);
    fill(SndWinLevel, SoundId::WinLevel);
    fill(Sndstars, SoundId::Stars);
    fill(SndonBall, SoundId::OnBall);
    fill(SndonBort, SoundId::OnBort);
    fill(SndLoad, SoundId::Load);
    fill(SndMagic, SoundId::Magic);
}

// Balance has the last word: a setSound message that disagrees with it is undone at the next
// update.
void SoundManadger::update() {
    bool want = Balance::get().isSound;
    if (want && !isSound) setSound(true);
    else if (!want && isSound) setSound(false);
}

platform::AudioSource* SoundManadger::source() const {
    return gameObject ? gameObject->get<platform::AudioSource>() : nullptr;
}

void SoundManadger::setSound(bool on) {
    if (auto s = source()) s->setVolume(on ? 1.0f : 0.0f);
    isSound = on;
}

// clip refers to the member itself, so once fillClips has set that member the dereference below
// sees the new value.
void SoundManadger::playOne(const art::Clip*& clip) {
    // Another component's start() may ask for an effect before ours has run.
    if (!clip) fillClips();
    if (auto s = source()) s->playOneShot(*clip);
}

void SoundManadger::sndWin() { playOne(SndWin); }
void SoundManadger::sndShoot() { playOne(SndShoot); }
void SoundManadger::sndLuza() { playOne(SndLuza); }
void SoundManadger::sndApplod() { playOne(SndApplod); }
void SoundManadger::sndBB() { playOne(SndBB); }
void SoundManadger::sndBonus() { playOne(SndBonus); }
void SoundManadger::sndGameOver() { playOne(SndGameOver); }
void SoundManadger::sndWinLevel() { playOne(SndWinLevel); }
void SoundManadger::sndstars() { playOne(Sndstars); }
void SoundManadger::sndonBall() { playOne(SndonBall); }
void SoundManadger::sndonBort() { playOne(SndonBort); }
void SoundManadger::sndLoad() { playOne(SndLoad); }
void SoundManadger::sndMagic() { playOne(SndMagic); }
