/*
 * Decides after each frame what a player would do next, and does at most one thing. A screen that
 * can be closed comes first, then the next recorded move, and a strike only once the table is
 * ready for it. Moves are used strictly in order, and the index advances only when one is carried
 * out, so a busy frame simply tries the same move again.
 */
#include "table/ReplayDriver.h"

#include <variant>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/TableController.h"
#include "table/screens/LevelChart.h"
#include "table/screens/VideoOfferWindow.h"

namespace replayDriver {
namespace {

using platform::Engine;
using platform::GameObject;

template <class T>
T* findComponent() {
    for (auto& o : Engine::get().scene().objects())
        if (auto c = o->get<T>()) return c;
    return nullptr;
}

// A button in view, as a player's finger would find it: the first of
// those objects that is active.
GameObject* tappable(const std::vector<GameObject*>& named) {
    // Only the first active object is considered: if it is out of view, not interactable or off
    // the screen, the answer is null and later ones are not tried.
    GameObject* o = nullptr;
    for (auto c : named)
        if (c->activeInHierarchy()) {
            o = c;
            break;
        }
    if (!o || !platform::view::visible(*o)) return nullptr;
    if (auto b = o->get<platform::Button>(); b && !b->interactable) return nullptr;
    platform::Vec2 p = platform::view::screenPositionOf(*o);
    auto& app = Engine::get().app;
    if (p.x < 0 || p.y < 0 || p.x > app.screenWidth || p.y > app.screenHeight) return nullptr;
    return o;
}

// A touch on it, as a player's finger gives it.
void tap(GameObject& o) {
    platform::Vec2 p = platform::view::screenPositionOf(o);
    Engine::get().input.pointerDown(0, p);
    Engine::get().input.pointerUp(0, p);
}

enum Waiting { kNothing, kClose, kStrike };

}  // namespace

TableController* table() { return findComponent<TableController>(); }

void Driver::SceneLookups::refresh() {
    const auto& scene = Engine::get().scene();
    if (scene.structure() == structure) return;
    // The raw pointers below hold only for this make-up of the scene, so all are dropped and
    // gathered anew. Whether a button is active is not kept; tappable asks that each time.
    structure = scene.structure();
    table = nullptr;
    chart = nullptr;
    closeStat.clear();
    closeBut.clear();
    for (auto& o : scene.objects()) {
        if (!table) table = o->get<TableController>();
        if (!chart) chart = o->get<LevelChart>();
        if (o->name == "closeStat") closeStat.push_back(o.get());
        if (o->name == "closeBut") closeBut.push_back(o.get());
    }
}

bool readyToStrike(TableController& table) {
    auto& b = GameRecord::get();
    // The cheap flags come first, so changeStop is called only when none of them holds the table.
    if (b.holds.onPause || b.holds.onShoot || b.holds.onPower || table.pauseChanged || table.loading ||
        !table.changeStop())
        return false;
    return b.game.numBlackBall > 0 && b.level.numActiveBall > 0;
}

bool Driver::waited(int what, float seconds) {
    const double now = Engine::get().time();
    // A new kind of wait starts the clock, and a finished one clears it so the next starts afresh.
    // A wait of 0.5 s begun at 10.0 is over at 10.5; one of 0 s is over in the call that begins
    // it.
    if (waitingFor_ != what) {
        waitingFor_ = what;
        waitStart_ = now;
    }
    if (now - waitStart_ < seconds) return false;
    waitingFor_ = kNothing;
    return true;
}

Step Driver::afterFrame() {
    // Looked up again only when the scene's make-up changes: a replay runs
    // this after each of its tens of thousands of frames.
    lookups_.refresh();
    auto table = lookups_.table;
    if (!table) return Step::Busy;
    // The screens between levels, as a player closes them.
    GameObject* close = nullptr;
    if (auto chart = lookups_.chart; chart && !chart->setPause) close = tappable(lookups_.closeStat);
    if (!close) close = tappable(lookups_.closeBut);
    if (close) {
        if (waited(kClose, pace_.beforeClose)) tap(*close);
        return Step::Busy;
    }

    const auto& moves = moves_;
    bool moreMoves = next_ < moves.size();
    if (moreMoves && std::holds_alternative<replay::VideoBall>(moves[next_])) {
        auto offer = table->videoCanvas ? table->videoCanvas->get<platform::Canvas>() : nullptr;
        if (offer && offer->enabled) {
            if (auto w = table->videoCanvas->get<VideoOfferWindow>()) w->addBalls();
            ++next_;
            return Step::Busy;
        }
        return readyToStrike(*table) ? Step::SpareBallsUnoffered : Step::Busy;
    }
    if (!readyToStrike(*table)) return Step::Busy;
    // Reported only once the table is ready again, so the last strike plays out first.
    if (!moreMoves) return Step::OutOfMoves;
    auto s = std::get<replay::Strike>(moves[next_]);
    // The starting angle must be read before waited runs, which marks the strike's wait as begun.
    if (pace_.beforeStrike > 0 && table->myCue) {
        // The cue turns the short way round to where the player aimed, then strikes.
        if (waitingFor_ != kStrike) cueFrom_ = table->myCue->angle();
        const bool done = waited(kStrike, pace_.beforeStrike);
        if (!done) {
            // From 350 to 10 degrees the difference is -340, which the loops turn into +20.
            float turn = s.angle() - cueFrom_;
            while (turn > 180) turn -= 360;
            while (turn < -180) turn += 360;
            // The turn takes the first 60% of the wait and the cue then stands still. It slows
            // towards the end: at half of the turning time, three quarters of the turn are done.
            float t = static_cast<float>((Engine::get().time() - waitStart_) / (pace_.beforeStrike * 0.6f));
            t = t > 1 ? 1 : t;
            table->myCue->setAngle(cueFrom_ + turn * (1 - (1 - t) * (1 - t)));
            return Step::Busy;
        }
    }
    ++next_;
    // Sets the exact recorded angle before striking, whatever the eased turn left on the cue.
    if (table->myCue) table->myCue->setAngle(s.angle());
    table->setShoot(s.power());
    ++strikes_;
    return Step::Struck;
}

}  // namespace replayDriver
