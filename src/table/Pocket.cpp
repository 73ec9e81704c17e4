/*
 * Hides both capture clips at the start, then reports the pocket as animated while either one's
 * SpriteAnim plays; an unset clip counts as not playing.
 */
#include "table/Pocket.h"

#include "platform/GameObject.h"
#include "platform/SpriteAnim.h"

void Pocket::start() {
    if (myWhite) myWhite->setActive(false);
    if (myBlack) myBlack->setActive(false);
}

namespace {
bool plays(const platform::GameObject* clip) {
    if (!clip) return false;
    auto a = clip->get<platform::SpriteAnim>();
    return a && a->isPlaying();
}
}  // namespace

bool Pocket::isAnimated() const { return plays(myWhite) ? true : plays(myBlack); }
