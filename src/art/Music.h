#pragma once
// The menu's background music: a calm eight-bar loop (pad, bass and a light
// melody with echo), synthesized at start-up. The music player loops it; the
// last bar leads back into the first and the tails of its notes are already
// folded into the start, so the seam is inaudible. Playback should begin
// with a short fade-in (a few tens of ms): the first sample carries those
// tails and is not silent.
#include "art/Sounds.h"

namespace art {

// Stereo, 44.1 kHz, about 23 s. Made on the first call and kept (about 90 ms).
const Clip& music();

// Synthesizes the loop afresh; always the same samples.
Clip makeMusic();

}  // namespace art
