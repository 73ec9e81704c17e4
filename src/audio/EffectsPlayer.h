#pragma once
// The sound-effect player: plays one of thirteen effects on request, as a
// one-shot on the AudioSource of its own object, so effects overlap.
// It follows GameRecord::settings.isSound every frame and mutes by volume: an effect
// asked for while sound is off still starts, silently.
// Reached by message ("sndShoot", "sndPocket", ...) from the table scene's parts.
// An effect that happens at a place on the table is told where first
// ("setPlace" with the world x): that one effect is panned there (AudioPan),
// every other plays in the middle.
#include "platform/AudioClip.h"
#include "platform/Ops.h"

namespace platform {
class GameObject;
struct AudioSource;
}  // namespace platform

struct EffectsPlayer {
    platform::GameObject* gameObject = nullptr;

    // Clips; the scene may set its own, start() fills the rest from art/Sounds.
    const platform::AudioClip* SndWin = nullptr;
    const platform::AudioClip* SndShoot = nullptr;
    const platform::AudioClip* SndPocket = nullptr;
    const platform::AudioClip* SndApplause = nullptr;
    const platform::AudioClip* SndBB = nullptr;
    const platform::AudioClip* SndBonus = nullptr;
    const platform::AudioClip* SndGameOver = nullptr;
    const platform::AudioClip* SndWinLevel = nullptr;
    const platform::AudioClip* SndStars = nullptr;
    const platform::AudioClip* SndOnBall = nullptr;
    const platform::AudioClip* SndOnCushion = nullptr;
    const platform::AudioClip* SndLoad = nullptr;
    const platform::AudioClip* SndMagic = nullptr;

    bool isSound = true;
    // With the sound switch on, the strike and a pot also buzz a phone that can.
    static constexpr int kStrikeBuzzMs = 12;
    static constexpr int kPotBuzzMs = 40;
    float tableHalfWidth = 240;  // world units, for the pan of placed effects

    void start();
    void update();

    void sndWin();
    void sndShoot();
    void sndPocket();
    void sndApplause();
    void sndBB();
    void sndBonus();
    void sndGameOver();
    void sndWinLevel();
    void sndstars();
    void sndOnBall();
    void sndOnCushion();
    void sndLoad();
    void sndMagic();
    void setSound(bool on);
    void setPlace(float worldX);

    static constexpr auto operations = platform::ops(
        "sndWin", &EffectsPlayer::sndWin,
        "sndShoot", &EffectsPlayer::sndShoot,
        "sndPocket", &EffectsPlayer::sndPocket,
        "sndApplause", &EffectsPlayer::sndApplause,
        "sndBB", &EffectsPlayer::sndBB,
        "sndBonus", &EffectsPlayer::sndBonus,
        "sndGameOver", &EffectsPlayer::sndGameOver,
        "sndWinLevel", &EffectsPlayer::sndWinLevel,
        "sndstars", &EffectsPlayer::sndstars,
        "sndOnBall", &EffectsPlayer::sndOnBall,
        "sndOnCushion", &EffectsPlayer::sndOnCushion,
        "sndLoad", &EffectsPlayer::sndLoad,
        "sndMagic", &EffectsPlayer::sndMagic,
        "setSound", &EffectsPlayer::setSound,
        "setPlace", &EffectsPlayer::setPlace);

private:
    platform::AudioSource* source() const;
    void fillClips();
    void playOne(const platform::AudioClip*& clip);
    float placePan_ = 0;
    bool placed_ = false;
};
