#include "scenes/ArtWarmup.h"

#include "art/Music.h"
#include "art/Sounds.h"
#include "platform/Engine.h"

namespace scenes {

// After the first frames are on screen, well before the settings are read.
void ArtWarmup::start() { platform::invoke(*this, "warm", 0.2f); }

void ArtWarmup::warm() { platform::startSequence(*gameObject, warmUp()); }

platform::Task ArtWarmup::warmUp() {
    while (!art::warmSounds()) co_await platform::nextFrame();
    while (!art::warmMusic()) co_await platform::nextFrame();
    // The help pages' pictures are not made here: each takes several frames'
    // time at once, and the help window draws the one it shows when it shows it.
}

}  // namespace scenes
