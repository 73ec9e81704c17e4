#pragma once
// The sound-effect player: plays one of thirteen effects on request, as a
// one-shot on the AudioSource of its own object, so effects overlap.
// It follows Balance::isSound every frame and mutes by volume: an effect
// asked for while sound is off still starts, silently.
// Reached by message ("sndShoot", "sndLuza", ...) from the table scene's parts.
#include "platform/Ops.h"

namespace art {
struct Clip;
}
namespace platform {
class GameObject;
struct AudioSource;
}  // namespace platform

struct SoundManadger {
    platform::GameObject* gameObject = nullptr;

    // Clips; the scene may set its own, start() fills the rest from art/Sounds.
    const art::Clip* SndWin = nullptr;
    const art::Clip* SndShoot = nullptr;
    const art::Clip* SndLuza = nullptr;
    const art::Clip* SndApplod = nullptr;
    const art::Clip* SndBB = nullptr;
    const art::Clip* SndBonus = nullptr;
    const art::Clip* SndGameOver = nullptr;
    const art::Clip* SndWinLevel = nullptr;
    const art::Clip* Sndstars = nullptr;
    const art::Clip* SndonBall = nullptr;
    const art::Clip* SndonBort = nullptr;
    const art::Clip* SndLoad = nullptr;
    const art::Clip* SndMagic = nullptr;

    bool isSound = true;

    void start();
    void update();

    void sndWin();
    void sndShoot();
    void sndLuza();
    void sndApplod();
    void sndBB();
    void sndBonus();
    void sndGameOver();
    void sndWinLevel();
    void sndstars();
    void sndonBall();
    void sndonBort();
    void sndLoad();
    void sndMagic();
    void setSound(bool on);

    static constexpr auto operations = platform::ops(
        "sndWin", &SoundManadger::sndWin, "sndShoot", &SoundManadger::sndShoot, "sndLuza", &SoundManadger::sndLuza,
        "sndApplod", &SoundManadger::sndApplod, "sndBB", &SoundManadger::sndBB, "sndBonus", &SoundManadger::sndBonus,
        "sndGameOver", &SoundManadger::sndGameOver, "sndWinLevel", &SoundManadger::sndWinLevel, "sndstars",
        &SoundManadger::sndstars, "sndonBall", &SoundManadger::sndonBall, "sndonBort", &SoundManadger::sndonBort,
        "sndLoad", &SoundManadger::sndLoad, "sndMagic", &SoundManadger::sndMagic, "setSound",
        &SoundManadger::setSound);

private:
    platform::AudioSource* source() const;
    void fillClips();
    void playOne(const art::Clip*& clip);
};
