#include "scenes/ArtWarmup.h"

#include <functional>
#include <vector>

#include "art/Music.h"
#include "art/Sounds.h"
#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "scenes/Scenes.h"

namespace scenes {

// After the first frames are on screen, well before the settings are read.
void ArtWarmup::start() { platform::invoke(*this, "warm", 0.2f); }

void ArtWarmup::warm() { platform::startSequence(*gameObject, warmUp()); }

namespace {
// Music waits for the settings: with music off none of it is made (the music
// player makes it when it is switched on).
bool warmMusicIfOn() {
    const auto& settings = GameRecord::get().settings;
    return settings.settingsRead && (!settings.isMusic || art::warmMusic());
}
}  // namespace

platform::Task ArtWarmup::warmUp() {
    // The menu's pictures first, by the menu's build (they were most of the
    // frame in which the start-up screen handed over to the menu), then the
    // sounds (the table's), then the music (a second after the menu opens),
    // which waits until the settings say whether it is on. Each step is one
    // picture, or one slice of the music or the sounds, or a band of a large
    // picture, and says whether that part is done; made parts pass at once.
    std::vector<std::function<bool()>> steps = menuPictureMakers();
    steps.push_back(art::warmSounds);
    steps.push_back(warmMusicIfOn);
    size_t next = 0;
    while (next < steps.size()) {
        // The frame that builds the next scene has enough to do.
        if (platform::Engine::get().sceneChangePending()) {
            co_await platform::nextFrame();
            continue;
        }
        // At least one step a frame, more while the frame's share lasts.
        const auto began = std::chrono::steady_clock::now();
        do {
            if (steps[next]()) ++next;
            else if (next + 1 == steps.size() && !GameRecord::get().settings.settingsRead) break;  // the music waits
        } while (next < steps.size() && std::chrono::steady_clock::now() - began < kShareOfAFrame);
        co_await platform::nextFrame();
    }
    // The other help pages' pictures are not made here: the help window draws
    // the one it shows when it shows it.
}

}  // namespace scenes
