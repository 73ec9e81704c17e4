#pragma once
// The game's sound effects, synthesized at start-up instead of shipped as
// files. The effect player takes the thirteen effects by name; each ball
// plays OnBall and OnCushion as its own contact sounds.
#include <cstdint>
#include <vector>

#include "platform/AudioClip.h"

namespace art {

using Clip = platform::AudioClip;

// Named after the effect player's clips (SndShoot, SndPocket, ...).
enum class SoundId {
    Win,       // winner fanfare, ~2 s
    Shoot,     // cue strike: a woody knock
    Pocket,      // a ball dropping into a pocket
    Applause,    // short applause burst, ~1 s
    BB,        // black ball lost: a descending sad tone
    Bonus,     // multiplier up: bright rising arpeggio
    GameOver,  // descending minor phrase, ~1.5 s
    WinLevel,  // level complete jingle, ~1 s
    Stars,     // sparkle
    OnBall,    // ball hits ball: short sharp click
    OnCushion,    // ball hits cushion: short soft thump
    Load,      // level announcement: whoosh and chime
    Magic,     // spare ball: shimmering chime
};
constexpr int kSoundCount = 13;

// All clips are made on the first call and kept for the process (about 25 ms).
const Clip& sound(SoundId id);

// Synthesizes one clip afresh; the same id always gives the same samples.
Clip makeSound(SoundId id);

}  // namespace art
