#pragma once
// The sound-effect player: plays one of thirteen effects on request, as a
// one-shot on the AudioSource of its own object, so effects overlap.
// It follows GameRecord::isSound every frame and mutes by volume: an effect
// asked for while sound is off still starts, silently.
// Reached by message ("sndShoot", "sndPocket", ...) from the table scene's parts.
#include "platform/Ops.h"

namespace art {
struct Clip;
}
namespace platform {
class GameObject;
struct AudioSource;
}  // namespace platform

struct EffectsPlayer {
    platform::GameObject* gameObject = nullptr;

    // Clips; the scene may set its own, start() fills the rest from art/Sounds.
    const art::Clip* SndWin = nullptr;
    const art::Clip* SndShoot = nullptr;
    const art::Clip* SndPocket = nullptr;
    const art::Clip* SndApplause = nullptr;
    const art::Clip* SndBB = nullptr;
    const art::Clip* SndBonus = nullptr;
    const art::Clip* SndGameOver = nullptr;
    const art::Clip* SndWinLevel = nullptr;
    const art::Clip* SndStars = nullptr;
    const art::Clip* SndOnBall = nullptr;
    const art::Clip* SndOnCushion = nullptr;
    const art::Clip* SndLoad = nullptr;
    const art::Clip* SndMagic = nullptr;

    bool isSound = true;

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

    static constexpr auto operations = platform::ops(
        "sndWin", &EffectsPlayer::sndWin, "sndShoot", &EffectsPlayer::sndShoot, "sndPocket", &EffectsPlayer::sndPocket,
        "sndApplause", &EffectsPlayer::sndApplause, "sndBB", &EffectsPlayer::sndBB, "sndBonus", &EffectsPlayer::sndBonus,
        "sndGameOver", &EffectsPlayer::sndGameOver, "sndWinLevel", &EffectsPlayer::sndWinLevel, "sndstars",
        &EffectsPlayer::sndstars, "sndOnBall", &EffectsPlayer::sndOnBall, "sndOnCushion", &EffectsPlayer::sndOnCushion,
        "sndLoad", &EffectsPlayer::sndLoad, "sndMagic", &EffectsPlayer::sndMagic, "setSound",
        &EffectsPlayer::setSound);

private:
    platform::AudioSource* source() const;
    void fillClips();
    void playOne(const art::Clip*& clip);
};
