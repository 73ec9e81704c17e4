#include "scenes/ArtWarmup.h"

#include "art/Music.h"
#include "art/Sounds.h"
#include "platform/Engine.h"

namespace scenes {

// After the first frames are on screen, well before the settings are read.
void ArtWarmup::start() { platform::invoke(*this, "warm", 0.2f); }

void ArtWarmup::warm() {
    art::sound(art::SoundId::Win);  // makes all thirteen
    art::music();
}

}  // namespace scenes
