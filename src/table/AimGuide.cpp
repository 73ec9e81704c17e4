#include "table/AimGuide.h"

#include "platform/Widgets.h"
#include "platform/GameObject.h"
#include "game/GameRecord.h"

using platform::show;

namespace {
constexpr int kTargetLevel = 2;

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
