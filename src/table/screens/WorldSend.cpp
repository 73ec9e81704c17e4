/*
 * Decides whether a finished game may go to the world rating, and sends it. offered and
 * playedOffline share the test in hasReplay and differ only in the token, so they are never both
 * true. send submits the replay, polls its ticket until an answer or the deadline, shows the
 * outcome on the overlay and then hands control back through the callback.
 */
#include "table/screens/WorldSend.h"

#include "game/GameRecord.h"
#include "game/ReplayRecorder.h"
#include "game/TextTables.h"
#include "game/WorldRating.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace worldSend {
namespace {

// The overlay's one text, on its panel.
bool say(platform::GameObject* overlay, const std::string& line) {
    // Searches depth first and writes to the first text found, a child's own before those below
    // it. False means there was none.
    if (!overlay) return false;
    for (auto* child : overlay->children()) {
        if (auto t = child->get<platform::Text>()) {
            t->text = line;
            return true;
        }
        if (say(child, line)) return true;
    }
    return false;
}

std::string line(textTables::ratingText::Line l) { return textTables::rating(l, GameRecord::get().settings.isLang); }

}  // namespace

namespace {
bool hasReplay() {
    return worldRating::enabled() && !GameRecord::get().run.blockTopSend && !replayRecorder::finished().empty();
}
}  // namespace

bool offered() { return hasReplay() && !replayRecorder::current().token.empty(); }

bool playedOffline() { return hasReplay() && replayRecorder::current().token.empty(); }

bool nameWanted() { return !worldRating::nameAsked(); }

platform::Task send(platform::GameObject* busyOverlay, std::function<void()> then) {
    platform::show(busyOverlay, true);
    say(busyOverlay, line(textTables::ratingText::Sending));
    const int ticket = worldRating::submit(replayRecorder::finished());
    const double giveUp = platform::currentGameTime() + kAnswerWaitSeconds;
    co_await platform::until([ticket, giveUp] {
        return worldRating::status(ticket).state != worldRating::Send::Sending ||
               platform::currentGameTime() >= giveUp;
    });
    // Read afresh, since the wait may have ended by the deadline. A game still in Sending then
    // falls to the default case and shows the waiting line.
    const auto status = worldRating::status(ticket);
    switch (status.state) {
        case worldRating::Send::Ranked:
            // A server whose answer did not say the place has still ranked the game.
            say(busyOverlay, status.ranked.rank > 0
                                 ? line(textTables::ratingText::Ranked) + std::to_string(status.ranked.rank)
                                 : line(textTables::ratingText::RankedSomewhere));
            break;
        case worldRating::Send::Refused: say(busyOverlay, line(textTables::ratingText::Refused)); break;
        default: say(busyOverlay, line(textTables::ratingText::Waiting)); break;
    }
    co_await platform::seconds(kShowSeconds);
    // Runs after every outcome, a refusal included, so the calling screen goes on after at most
    // about 8.5 s.
    if (then) then();
}

}  // namespace worldSend
