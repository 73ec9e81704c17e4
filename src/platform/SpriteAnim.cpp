/*
 * Turns accumulated game time into a frame index and writes that frame's picture into the Sprite
 * and Image of the same object. play() and showFrame() write at once, while update() writes only
 * when the index changes.
 */
#include "platform/SpriteAnim.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace platform {

void SpriteAnim::start() {
    if (playOnStart) play();
}

void SpriteAnim::play() {
    playing_ = !frames.empty();
    time_ = 0;
    frame_ = 0;
    apply();
}

void SpriteAnim::stop() { playing_ = false; }

void SpriteAnim::showFrame(int index) {
    playing_ = false;
    if (frames.empty()) return;
    if (index < 0) index = 0;
    if (index >= static_cast<int>(frames.size())) index = static_cast<int>(frames.size()) - 1;
    frame_ = index;
    apply();
}

void SpriteAnim::update() {
    if (!playing_ || frames.empty()) return;
    Engine::get().keepAwake();
    time_ += Engine::get().deltaTime();
    int n = static_cast<int>(frames.size());
    // The index comes from the total time, so a slow frame skips pictures. At 24 fps, 0.5 s gives
    // 12; with 10 frames a loop shows 2, and a single run stops on 9.
    int f = static_cast<int>(time_ * fps);
    if (f >= n) {
        if (loop) {
            f %= n;
        } else {
            f = n - 1;
            playing_ = false;
        }
    }
    if (f != frame_) {
        frame_ = f;
        apply();
    }
}

void SpriteAnim::apply() {
    if (!gameObject || frames.empty()) return;
    if (auto s = gameObject->get<Sprite>()) s->picture = frames[static_cast<size_t>(frame_)];
    if (auto i = gameObject->get<Image>()) i->picture = frames[static_cast<size_t>(frame_)];
}

}  // namespace platform
