#include "table/AimGuide.h"

#include "platform/GameObject.h"
#include "game/GameRecord.h"

namespace {
constexpr int kTargetLevel = 2;

void show(platform::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void AimGuide::start() { setColor(); }

void AimGuide::setColor() {
    auto& b = GameRecord::get();
    bool target = b.numLevel >= 0 && static_cast<size_t>(b.numLevel) < b.gameType.size() &&
                  b.gameType[static_cast<size_t>(b.numLevel)] == kTargetLevel;
    show(red, target);
    show(white, !target);
    show(tableColor, !target);
}
