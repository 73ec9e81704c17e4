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

// A clip is made on its first call and kept for the process (a few ms each).
const Clip& sound(SoundId id);
// Makes the next clip not made yet (the thirteen effects, then the loops
// below); true once all are made. Start-up calls it once a frame, so no
// frame waits for all of them.
bool warmSounds();

// Synthesizes one clip afresh; the same id always gives the same samples.
Clip makeSound(SoundId id);

// Loops under the table. The rolling of the balls is made for two speed
// bands that the rolling sound crossfades; a ball's rumble grows louder and
// brighter with its speed (units per second) up to kRollTopSpeed. The room
// tone is a quiet stereo air. Made on first use and kept; warmSounds makes
// them too.
enum class RollBand { Slow, Fast };
constexpr float kRollSlowSpeed = 90;
constexpr float kRollFastSpeed = 600;
constexpr float kRollTopSpeed = 700;
constexpr int kLoopCount = 3;  // the two rolling bands and the room tone
const Clip& rolling(RollBand band);
const Clip& roomTone();
Clip makeRolling(float speed);
Clip makeRoomTone();

}  // namespace art
