/*
 * Plays the game's one-shot effects through the AudioSource on the same game object. Each snd
 * method passes its clip pointer to playOne, which fills in missing clips, uses up a pending pan
 * and plays the clip. The pointers refer to clips that art::sound keeps for the process, so
 * nothing here frees them. update() turns the sound setting into source volume.
 */
#include "audio/EffectsPlayer.h"

#include "art/Sounds.h"
#include "platform/AudioPan.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "game/GameRecord.h"

using art::SoundId;

void EffectsPlayer::start() { fillClips(); }

void EffectsPlayer::fillClips() {
    auto fill = [](const art::Clip*& c, SoundId id) {
        // A pointer already set is kept, so calling this again from playOne after start() changes
        // nothing.
        if (!c) c = &art::sound(id);
    };
    fill(SndWin, SoundId::Win);
    fill(SndShoot, SoundId::Shoot);
    fill(SndPocket, SoundId::Pocket);
    fill(SndApplause, SoundId::Applause);
    fill(SndBB, SoundId::BB);
    fill(SndBonus, SoundId::Bonus);
    fill(SndGameOver, SoundId::GameOver);
    fill(SndWinLevel, SoundId::WinLevel);
    fill(SndStars, SoundId::Stars);
    fill(SndOnBall, SoundId::OnBall);
    fill(SndOnCushion, SoundId::OnCushion);
    fill(SndLoad, SoundId::Load);
    fill(SndMagic, SoundId::Magic);
}

void EffectsPlayer::update() {
    bool want = GameRecord::get().settings.isSound;
    if (want && !isSound) setSound(true);
    else if (!want && isSound) setSound(false);
}

platform::AudioSource* EffectsPlayer::source() const {
    return gameObject ? gameObject->get<platform::AudioSource>() : nullptr;
}

// Off means volume 0: effects still reach the source, but silently.
void EffectsPlayer::setSound(bool on) {
    if (auto s = source()) s->setVolume(on ? 1.0f : 0.0f);
    isSound = on;
}

// Holds for the next effect alone, so call it right before the snd method it belongs to.
void EffectsPlayer::setPlace(float worldX) {
    placePan_ = platform::panAcross(worldX, tableHalfWidth);
    placed_ = true;
}

void EffectsPlayer::playOne(const art::Clip*& clip) {
    // Another component's start() may ask for an effect before ours has run.
    if (!clip) fillClips();
    float pan = placed_ ? placePan_ : 0.0f;
    // Cleared even without a source, so an old place can't shift a later effect that set none;
    // that one gets pan 0.
    placed_ = false;
    if (auto s = source()) s->playOneShot(*clip, pan);
}

void EffectsPlayer::sndWin() { playOne(SndWin); }
namespace {
// What a finger feels with the sound: a tap for the strike, a longer one for a pot.
void buzz(int ms) {
    auto& e = platform::Engine::get();
    // Reads the setting itself, not isSound, so a change counts here before update() has run.
    if (GameRecord::get().settings.isSound && !e.audio.oneShotsMuted) e.app.vibrate(ms);
}
}  // namespace

void EffectsPlayer::sndShoot() {
    playOne(SndShoot);
    buzz(kStrikeBuzzMs);
}
void EffectsPlayer::sndPocket() {
    playOne(SndPocket);
    buzz(kPotBuzzMs);
}
void EffectsPlayer::sndApplause() { playOne(SndApplause); }
void EffectsPlayer::sndBB() { playOne(SndBB); }
void EffectsPlayer::sndBonus() { playOne(SndBonus); }
void EffectsPlayer::sndGameOver() { playOne(SndGameOver); }
void EffectsPlayer::sndWinLevel() { playOne(SndWinLevel); }
void EffectsPlayer::sndstars() { playOne(SndStars); }
void EffectsPlayer::sndOnBall() { playOne(SndOnBall); }
void EffectsPlayer::sndOnCushion() { playOne(SndOnCushion); }
void EffectsPlayer::sndLoad() { playOne(SndLoad); }
void EffectsPlayer::sndMagic() { playOne(SndMagic); }
