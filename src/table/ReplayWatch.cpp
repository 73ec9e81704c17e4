#include "table/ReplayWatch.h"

#include "game/GameRecord.h"
#include "game/ScoreText.h"
#include "game/TextTables.h"
#include "game/WatchedGame.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

using platform::Engine;

namespace {

std::string line(textTables::watchText::Line l) { return textTables::watch(l, GameRecord::get().settings.isLang); }

}  // namespace

void ReplayWatch::start() {
    if (!gameObject || !watchedGame::watching()) return;
    driver_.emplace(watchedGame::replay().moves, replayDriver::Pace{kBeforeClose, kBeforeStrike});
    platform::setText(whoseText, line(textTables::watchText::Whose) + watchedGame::playerName());
    platform::setText(leaveButton ? leaveButton->findChild("leaveLabel") : nullptr, line(textTables::watchText::Leave));
    setSpeed(1);
    refresh();
    platform::startSequence(*gameObject, drive());
}

platform::Task ReplayWatch::drive() {
    // In the sequence phase, after the frame's updates and delayed calls, as
    // the replay player steps it after each whole frame.
    for (;;) {
        if (driver_) {
            const auto next = driver_->afterFrame();
            if (next == replayDriver::Step::OutOfMoves || next == replayDriver::Step::SpareBallsUnoffered) {
                // The table stands where the moves leave it; leaving still works.
                platform::log::info("watch: the replay cannot go on");
                driver_.reset();
            }
        }
        co_await platform::nextFrame();
    }
}

void ReplayWatch::update() {
    auto& e = Engine::get();
    if (e.input.keyDown(platform::Key::Escape)) {
        leave();
        return;
    }
    // Nothing else sets the time scale while a game is watched: the pause is off.
    e.timeScale = static_cast<float>(speed);
    refresh();
}

void ReplayWatch::refresh() {
    const int score = GameRecord::get().game.myScore;
    if (score == shownScore_) return;
    shownScore_ = score;
    platform::setText(scoreText, line(textTables::watchText::Score) + ::scoreText(score));
}

void ReplayWatch::setSpeed(int times) {
    speed = 1;
    for (int s : kSpeeds)
        if (s == times) speed = s;
    platform::log::info("watch: x" + std::to_string(speed));
    for (size_t i = 0; i < speedButtons.size(); ++i) {
        if (!speedButtons[i]) continue;
        const Look& look = kSpeeds[i] == speed ? chosen : normal;
        if (auto img = speedButtons[i]->get<platform::Image>()) img->picture = look.picture;
        if (auto t = speedButtons[i]->get<platform::Text>()) t->color = look.ink;
    }
}

void ReplayWatch::leave() {
    if (watchedGame::watching()) watchedGame::leave();
}
