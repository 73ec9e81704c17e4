/*
 * Keeps one State for the whole process and moves it on from poll(). submit() adds a replay to the
 * queue and its file, sendNext() posts the front entry when no other post is running, and
 * finishSend() either takes that entry out through takeOut() or sets stalled. The top list runs
 * beside this on a request of its own, from fetchTop() to finishTop(). Unless start() has run with
 * a host set, submit() answers 0 and fetchTop() fails at once. A ticket ties a queue entry to its
 * answer, and status() looks it up.
 */
#include "game/WorldRating.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "game/BuildSettings.h"
#include "game/DealtSeeds.h"
#include "game/RatingPlayerFile.h"
#include "game/RatingQueueFile.h"
#include "game/Replay.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Network.h"

namespace worldRating {
namespace {

struct Waiting {
    std::string replay;
    int ticket = 0;
};

struct State {
    bool started = false;
    ratingPlayerFile::Player player;
    std::vector<Waiting> queue;  // what the waiting file holds, oldest first
    std::shared_ptr<platform::HttpRequest> sending;
    // Ticket of the queue entry being posted; 0 while no post runs, and nextTicket starts above
    // that.
    int sendingTicket = 0;
    // No answer this run: nothing more is sent until the next game is.
    bool stalled = false;
    int nextTicket = 1;
    // Answers by ticket, kept after the game has left the queue so that status() can still tell
    // its result.
    std::map<int, SendStatus> answered;
    std::shared_ptr<platform::HttpRequest> topRequest;
    TopState top;
    bool held = false;
};

State& state() {
    static State s;
    return s;
}

std::string host() {
    // Trailing slashes go because the paths added later begin with one. A host of nothing but
    // slashes ends up empty, which enabled() takes as no host.
    std::string h = game::BuildSettings::get().ratingHost;
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

// What a server said, for the log: printable ASCII only, and not much of it.
std::string logSafe(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= 200) break;
        // A byte of 0x80 or more fails one of the two tests whether char is signed or not, so a
        // two-byte UTF-8 letter is logged as two question marks.
        out += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return out;
}

void saveQueue() {
    std::vector<std::string> replays;
    for (const auto& w : state().queue) replays.push_back(w.replay);
    ratingQueueFile::save(replays);
}

// Ends a game's wait: the answer goes under its ticket for status(), and the file is rewritten so
// that the next start does not post the game again.
void takeOut(int ticket, SendStatus result) {
    auto& s = state();
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const Waiting& w) { return w.ticket == ticket; }),
                  s.queue.end());
    s.answered[ticket] = result;
    saveQueue();
}

// Does nothing while a post runs or after a failure, so callers may call it at any time. The name
// is read here and not in submit(), so a game that has waited goes out under the name chosen
// since.
void sendNext() {
    auto& s = state();
    if (s.sending || s.stalled || s.queue.empty()) return;
    const Waiting& w = s.queue.front();
    rating::Submission sub{nameToSend(), s.player.installId, w.replay};
    s.sendingTicket = w.ticket;
    s.sending = platform::network().postJson(host() + "/rating/v1/games", rating::writeSubmission(sub));
}

void finishSend() {
    auto& s = state();
    // Moved out of the state first: sendNext() posts nothing while sending is set, and poll()
    // would finish the same request again.
    auto request = std::move(s.sending);
    s.sending.reset();
    const int ticket = s.sendingTicket;
    s.sendingTicket = 0;
    const long code = request->networkError ? 0 : request->status;
    // Ranked only when the server plainly says so: a Wi-Fi login page, a
    // proxy's 200 or a redirect is not the rating server storing the game.
    if (code == 201) {
        if (auto ranked = rating::readRanked(request->text())) {
            platform::log::info("rating: ranked " + std::to_string(ranked->score) + ", place " +
                                std::to_string(ranked->rank));
            takeOut(ticket, SendStatus{Send::Ranked, *ranked});
            return;
        }
    }
    // Refused in the server's own words: its final word, this game will never be ranked.
    if (code >= 400 && code < 500 && code != 408 && code != 429) {
        if (auto why = rating::readRefusal(request->text())) {
            platform::log::info("rating: refused (HTTP " + std::to_string(code) + "): " + logSafe(*why));
            takeOut(ticket, SendStatus{Send::Refused, {}});
            return;
        }
    }
    std::string why = request->errorText;
    if (code != 0) {
        // A 200 from a login page or a 404 without a readable error gets the extra words; a 503 is
        // logged with its number alone.
        const bool unreadable = (code >= 200 && code < 300) || (code >= 400 && code < 500 && code != 408 && code != 429);
        why = "HTTP " + std::to_string(code) + (unreadable ? ", not the rating server's answer" : "");
    }
    platform::log::info("rating: not sent, the game waits for the next start: " + logSafe(why));
    // The game is still at the front of the queue, so without this flag the sendNext() that
    // follows in poll() would post it again at once.
    s.stalled = true;
}

void finishTop() {
    auto& s = state();
    auto request = std::move(s.topRequest);
    s.topRequest.reset();
    std::optional<rating::TopList> list;
    // "No results yet" only when the server itself plainly answered an empty
    // list: an outage (5xx), a redirect or someone else's page is no connection.
    if (!request->networkError && request->status == 200) list = rating::readTop(request->text());
    ++s.top.version;
    if (list) {
        s.top.state = Top::Loaded;
        s.top.list = std::move(*list);
        if (s.top.list.entries.size() > static_cast<size_t>(kTopEntries))
            s.top.list.entries.resize(static_cast<size_t>(kTopEntries));
    } else {
        platform::log::info("rating: no world top: " +
                            logSafe(request->errorText.empty() ? "not a top list" : request->errorText));
        s.top.state = Top::Failed;
        s.top.list = {};
    }
}

}  // namespace

bool enabled() { return !host().empty(); }

void reset() {
    state() = State{};
    dealtSeeds::reset();
}

void start() {
    reset();
    if (!enabled()) return;
    auto& s = state();
    s.started = true;
    s.player = ratingPlayerFile::load();
    // Another copy of the game holds the data folder: the games waiting there are its to send.
    if (platform::files::saving() == platform::files::Saving::On)
        for (auto& r : ratingQueueFile::load()) s.queue.push_back({std::move(r), s.nextTicket++});
    dealtSeeds::start();
    platform::Engine::get().afterInput.push_back(poll);
    sendNext();
}

const std::string& installId() { return state().player.installId; }
const std::string& playerName() { return state().player.name; }
bool nameAsked() { return !state().player.name.empty(); }

bool setPlayerName(const std::string& typed) {
    const std::string name = rating::normalName(typed);
    if (!rating::nameError(name).empty()) return false;
    auto& s = state();
    s.player.name = name;
    // Without an install id the new name is kept in memory only.
    if (!s.player.installId.empty()) ratingPlayerFile::save(s.player);
    return true;
}

std::string nameToSend() { return nameAsked() ? playerName() : ratingPlayerFile::kDefaultName; }

int submit(const std::string& replayJson) {
    auto& s = state();
    if (!s.started || s.held || replayJson.empty()) return 0;
    // A game on a seed no server dealt is offline: never sent, never kept waiting.
    if (auto r = replay::read(replayJson); !r.replay || r.replay->token.empty()) return 0;
    const int ticket = s.nextTicket++;
    s.queue.push_back({replayJson, ticket});
    // Full: the oldest game that is not on its way goes.
    if (s.queue.size() > ratingQueueFile::kMaxGames) {
        // If the front entry is being posted, the second oldest goes instead, as an answer for the
        // front one is still to come. The dropped game's ticket is then in neither the queue nor
        // answered, so status() gives Unknown for it.
        auto oldest = std::find_if(s.queue.begin(), s.queue.end(),
                                   [&](const Waiting& w) { return !s.sending || w.ticket != s.sendingTicket; });
        platform::log::info("rating: too many games waiting; the oldest is dropped");
        s.queue.erase(oldest);
    }
    // Written before the post, so the game is still in the file if the run ends before an answer.
    saveQueue();
    s.stalled = false;
    sendNext();
    return ticket;
}

SendStatus status(int ticket) {
    auto& s = state();
    if (auto it = s.answered.find(ticket); it != s.answered.end()) return it->second;
    // Sending also covers a game that is queued behind others and not yet posted.
    for (const auto& w : s.queue)
        if (w.ticket == ticket) return SendStatus{s.stalled ? Send::Waiting : Send::Sending, {}};
    return {};
}

std::size_t waiting() { return state().queue.size(); }

void fetchTop(int difficulty, const std::string& day) {
    auto& s = state();
    // The version goes on from the old one although TopState is replaced whole. From 4, a request
    // makes it 5 and its answer 6, so a window comparing versions sees both changes.
    const int version = s.top.version + 1;
    if (!s.started) {
        s.top = TopState{Top::Failed, difficulty, {}, version, day};
        return;
    }
    if (s.topRequest && s.top.difficulty == difficulty && s.top.day == day) return;
    // One top request at a time: the answer for another difficulty or day must not land in the new
    // table.
    if (s.topRequest) s.topRequest->cancel();
    s.top = TopState{Top::Loading, difficulty, {}, version, day};
    s.topRequest = platform::network().getBytes(host() + "/rating/v1/top?difficulty=" + std::to_string(difficulty) +
                                                "&limit=" + std::to_string(kTopEntries) +
                                                "&installId=" + s.player.installId + (day.empty() ? "" : "&day=" + day),
                                                platform::Http::Redirects::Refuse);
}

const TopState& top() { return state().top; }

void hold(bool on) { state().held = on; }

void poll() {
    auto& s = state();
    // Finished requests stay in the state while held and are taken in by the first poll() after
    // the hold ends.
    if (s.held) return;
    if (s.sending && s.sending->done()) finishSend();
    sendNext();
    if (s.topRequest && s.topRequest->done()) finishTop();
    dealtSeeds::poll();
}

}  // namespace worldRating
