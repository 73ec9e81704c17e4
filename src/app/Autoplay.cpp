#include "game/SceneIds.h"
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "table/Ball.h"
#include "app/AutoAim.h"
#include "menu/MenuController.h"
#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "table/screens/LevelChart.h"
#include "table/screens/WinnerScreen.h"
#include "table/screens/WorldSend.h"
#include "table/TableController.h"

namespace app {
namespace {

using platform::Engine;
using platform::GameObject;
using platform::Vec2;

// A player takes a moment to read a screen before tapping.
constexpr double kReadTime = 1.0;
constexpr double kAimTime = 0.6;
// Ball speed per unit of power and the felt's slow-down, as tuned in the table scene.
constexpr float kSpeedPerPower = 130;
constexpr float kDeceleration = 150;

struct State {
    AutoplayStats stats;
    double nextAction = 0;
    int lastScene = -1;
    int lastLevel = 0;
};
State& state() {
    static State s;
    return s;
}

bool tap(GameObject* o) {
    if (!o || !platform::view::visible(*o)) return false;
    if (auto b = o->get<platform::Button>(); b && !b->interactable) return false;
    Vec2 p = platform::view::screenPositionOf(*o);
    // Windows wait off screen; a player can only touch what is in view.
    auto& app = Engine::get().app;
    if (p.x < 0 || p.y < 0 || p.x > app.screenWidth || p.y > app.screenHeight) return false;
    auto& in = Engine::get().input;
    in.pointerDown(0, p);
    in.pointerUp(0, p);
    return true;
}

bool tapNamed(const char* name) { return tap(Engine::get().scene().findActive(name)); }

template <class T>
T* findComponent() {
    for (auto& o : Engine::get().scene().objects())
        if (auto c = o->get<T>()) return c;
    return nullptr;
}

void backKey() {
    auto& in = Engine::get().input;
    in.keyEvent(platform::Key::Escape, true);
    in.keyEvent(platform::Key::Escape, false);
}

void menu(State& s) {
    auto m = findComponent<MenuController>();
    if (!m || m->onPauseMenu) return;
    switch (m->numZone) {
        case 0:
            return;  // loading
        case 1:
            // A saved game is played on, as a player who left one would.
            if (tapNamed("Continue") || tapNamed("NewGame")) s.nextAction += 0.5;
            return;
        case 13:
            if (tapNamed("FBRating")) ++s.stats.gamesStarted;
            return;
        case 10:
            tapNamed("Norate");
            return;
        default:
            backKey();  // rating list, charts, settings: back towards the main window
    }
}

float powerFor(const AimShot& shot, Vec2 black, Vec2 ball, Vec2 pocket) {
    float d1 = platform::distance(black, ball);
    float d2 = shot.clear ? platform::distance(ball, pocket) : 200;
    Vec2 cueDir{std::cos(shot.angleDeg * platform::kDegToRad), std::sin(shot.angleDeg * platform::kDegToRad)};
    float cosCut = shot.clear ? std::max(0.35f, platform::dot(cueDir, (pocket - ball).normalized())) : 1.0f;
    // Speed the white ball needs to reach the pocket with some to spare,
    // then what the black ball needs to bring it there.
    float need = std::sqrt(2 * kDeceleration * (d2 + 120)) / (0.95f * cosCut);
    float v0 = std::sqrt(need * need + 2 * kDeceleration * d1) * 1.15f;
    return std::clamp(v0 / kSpeedPerPower, 1.5f, 9.0f);
}

void shoot(State& s, TableController& g) {
    AimTable t;
    GameObject* black = g.balls[0];
    if (!black) return;
    t.black = black->position().xy();
    std::vector<GameObject*> live;
    for (int i = 1; i <= 6; ++i) {
        GameObject* b = g.balls[static_cast<size_t>(i)];
        if (!b) continue;
        auto balls = b->get<Ball>();
        if (balls && balls->ballOff) continue;
        t.whites.push_back(b->position().xy());
        live.push_back(b);
    }
    for (int k = 1; k <= 6; ++k)
        if (auto l = g.pockets[static_cast<size_t>(k)]) t.pockets.push_back(l->position().xy());
    if (t.whites.empty()) return;
    AimShot shot = chooseShot(t);
    if (shot.ball < 0) return;
    Vec2 ball = t.whites[static_cast<size_t>(shot.ball)];
    Vec2 pocket = shot.pocket >= 0 ? t.pockets[static_cast<size_t>(shot.pocket)] : ball;
    float delta = std::remainder(shot.angleDeg - g.myCue->angle(), 360.0f);
    g.gameObject->send("setTouchTurn", delta);
    g.gameObject->send("setShoot", powerFor(shot, t.black, ball, pocket));
    ++s.stats.shots;
}

void table(State& s) {
    auto& b = GameRecord::get();
    auto g = findComponent<TableController>();
    if (!g) return;
    if (b.game.numLevel > s.lastLevel && s.lastLevel > 0) ++s.stats.levelsWon;
    s.lastLevel = b.game.numLevel;

    // The screens between and after levels, in the order a player meets them.
    if (auto chart = findComponent<LevelChart>(); chart && !chart->setPause && tapNamed("closeStat")) return;
    if (tapNamed("closeBut")) return;
    // The world rating's name prompt: the offered name will do.
    if (tapNamed("nameOk")) return;
    // On the winner screen a player waits for the black-ball bonus to be
    // booked: the way on (Continue) opens then, and with it "Send Result in
    // Top" wherever the game can go to the world rating. Where it shows, it
    // is used; Continue only where none shows. No clock decides: the screen
    // takes as long as it takes.
    if (g->winner && g->winner->activeInHierarchy()) {
        auto* w = g->winner->get<WinnerScreen>();
        if (w && w->worldSent) return;  // the send goes on to the menu itself
        GameObject* send = w ? w->sendBut : nullptr;
        if (send && platform::view::visible(*send)) {
            tap(send);
            return;
        }
        if (!w || w->bonusPending) return;
        if (worldSend::offered()) return;  // its button shows with the way on
        tap(w->backBut);
        return;
    }
    if (g->gameOverObj && g->gameOverObj->activeInHierarchy() &&
        tapNamed(worldSend::offered() ? "Continue_S" : "MainMenu_S"))
        return;

    if (b.holds.onPause || b.holds.onShoot || b.holds.onPower || g->pauseChanged) return;
    if (!g->changeStop()) return;
    shoot(s, *g);
}

void frame() {
    auto& s = state();
    auto& e = Engine::get();
    double now = e.unscaledTime();
    if (e.sceneIndex() != s.lastScene) {
        s.lastScene = e.sceneIndex();
        s.nextAction = now + kReadTime;
        if (s.lastScene != game::scene::kTable) s.lastLevel = 0;
    }
    if (now < s.nextAction) return;
    s.nextAction = now + (e.sceneIndex() == game::scene::kTable ? kAimTime : kReadTime);
    if (e.sceneIndex() == game::scene::kMenu) menu(s);
    if (e.sceneIndex() == game::scene::kTable) table(s);
}

}  // namespace

void installAutoplay() {
    state() = State{};
    Engine::get().afterInput.push_back(frame);
}

const AutoplayStats& autoplayStats() { return state().stats; }

}  // namespace app
