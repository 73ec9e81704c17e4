/*
 * Shows red when the current level's gameType is 2, otherwise white and stolColor; a level outside
 * the table counts as not 2, and a level change needs another setColor.
 */
#include "balls/myLineika.h"

#include "platform/GameObject.h"
#include "state/Balance.h"

namespace {
constexpr int kTargetLevel = 2;

void show(platform::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void myLineika::start() { setColor(); }

void myLineika::setColor() {
    auto& b = Balance::get();
    bool target = b.numLevel >= 0 && static_cast<size_t>(b.numLevel) < b.gameType.size() &&
                  b.gameType[static_cast<size_t>(b.numLevel)] == kTargetLevel;
    show(red, target);
    show(white, !target);
    show(stolColor, !target);
}
