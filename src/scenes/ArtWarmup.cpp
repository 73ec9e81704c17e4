#include "scenes/ArtWarmup.h"

#include "art/Music.h"
#include "art/Sounds.h"
#include "platform/Engine.h"
#include "scenes/Scenes.h"

namespace scenes {

// After the first frames are on screen, well before the settings are read.
void ArtWarmup::start() { platform::invoke(*this, "warm", 0.2f); }

void ArtWarmup::warm() { platform::startSequence(*gameObject, warmUp()); }

platform::Task ArtWarmup::warmUp() {
    while (!art::warmSounds()) co_await platform::nextFrame();
    while (!art::warmMusic()) co_await platform::nextFrame();
    for (int page = 1; page <= kHelpPictures; ++page) {
        co_await platform::nextFrame();
        prepareHelpPicture(page);
    }
}

}  // namespace scenes
