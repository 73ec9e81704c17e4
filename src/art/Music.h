#pragma once
// The menu's background music: a calm eight-bar loop (pad, bass and a light
// melody with echo), synthesized at start-up. The music player loops it; the
// last bar leads back into the first and the tails of its notes are already
// folded into the start, so the seam is inaudible. Playback should begin
// with a short fade-in (a few tens of ms): the first sample carries those
// tails and is not silent.
#include <memory>
#include <vector>

#include "art/Sounds.h"

namespace art {

// Stereo, 44.1 kHz, about 23 s. Made on the first call (about 90 ms) and
// kept until forgetMusic().
const Clip& music();
// Makes the next slice of the loop (a few ms); true once it is whole. Start-up
// and the menu call it between frames, so music() has nothing left to do
// when the music starts.
bool warmMusic();
// Whether the loop is whole, so that music() returns at once.
bool musicMade();
// Whether any of the loop, whole or in the making, is held.
bool musicHeld();
// Lets go of the loop and of what its making holds; the next call makes it
// afresh. Nothing may be playing it.
void forgetMusic();

// Synthesizes the loop afresh; always the same samples.
Clip makeMusic();

// The loop made in slices of a few milliseconds each: one bar of the pad,
// the bass, the melody's notes, parts of its echoes and of the mix-down.
class MusicBuilder {
public:
    MusicBuilder();
    ~MusicBuilder();
    bool done() const;
    void step();  // the next slice
    Clip& clip() { return clip_; }

private:
    struct Bus;
    std::unique_ptr<Bus> bus_;
    std::vector<float> dry_;
    int stage_ = 0;
    float peak_ = 0;
    Clip clip_;
    void mixDown(int part);
};

}  // namespace art
