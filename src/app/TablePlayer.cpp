#include "app/TablePlayer.h"

#include <variant>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/TableController.h"
#include "table/screens/LevelChart.h"
#include "table/screens/VideoOfferWindow.h"

namespace app {
namespace {

using platform::Engine;
using platform::GameObject;

template <class T>
T* findComponent() {
    for (auto& o : Engine::get().scene().objects())
        if (auto c = o->get<T>()) return c;
    return nullptr;
}

// A touch on a button that is in view, as a player's finger gives it.
bool tap(const char* name) {
    GameObject* o = Engine::get().scene().findActive(name);
    if (!o || !platform::view::visible(*o)) return false;
    if (auto b = o->get<platform::Button>(); b && !b->interactable) return false;
    platform::Vec2 p = platform::view::screenPositionOf(*o);
    auto& app = Engine::get().app;
    if (p.x < 0 || p.y < 0 || p.x > app.screenWidth || p.y > app.screenHeight) return false;
    Engine::get().input.pointerDown(0, p);
    Engine::get().input.pointerUp(0, p);
    return true;
}

}  // namespace

TableController* TablePlayer::table() { return findComponent<TableController>(); }

bool TablePlayer::readyToStrike(TableController& table) {
    auto& b = GameRecord::get();
    if (b.holds.onPause || b.holds.onShoot || b.holds.onPower || table.pauseChanged || table.loading ||
        !table.changeStop())
        return false;
    return b.game.numBlackBall > 0 && b.level.numActiveBall > 0;
}

void TablePlayer::step() {
    waiting_ = false;
    if (ahead_)
        Engine::get().frameAhead(kFrame);
    else
        Engine::get().frame(kFrame);

    auto t = table();
    if (!t) return;
    // The screens between levels, as a player closes them.
    if (auto chart = findComponent<LevelChart>(); chart && !chart->setPause && tap("closeStat")) return;
    if (tap("closeBut")) return;

    const bool more = next_ < moves_.size();
    if (more && std::holds_alternative<replay::VideoBall>(moves_[next_])) {
        auto offer = t->videoCanvas ? t->videoCanvas->get<platform::Canvas>() : nullptr;
        if (offer && offer->enabled) {
            if (auto w = t->videoCanvas->get<VideoOfferWindow>()) w->addBalls();
            ++next_;
            return;
        }
        // The table waits for a strike and no offer is open: none can open
        // before the next strike, so these moves are not this game's.
        if (readyToStrike(*t)) unoffered_ = true;
        return;
    }
    if (!readyToStrike(*t)) return;
    if (!more) {
        waiting_ = true;
        return;
    }
    auto s = std::get<replay::Strike>(moves_[next_++]);
    if (t->myCue) t->myCue->setAngle(s.angle());
    t->setShoot(s.power());
    ++strikes_;
}

}  // namespace app
