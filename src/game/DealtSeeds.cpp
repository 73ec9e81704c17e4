/*
 * Keeps a short queue of dealt seeds and one seed of the day, both in a single State. askInMenu()
 * and fetchDaily() send the requests, and poll() hands each finished one to finishAsk() or
 * finishDaily(). The dealing functions then pass seed and token to replayRecorder. start() has to
 * come first: before it no request is sent and no kept seed is dealt. The queue is written out
 * whenever seeds are added or dealt, while the day's seed lives in memory only.
 */
#include "game/DealtSeeds.h"

#include <ctime>
#include <memory>

#include "game/BuildSettings.h"
#include "game/ReplayRecorder.h"
#include "game/WorldRating.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Sequence.h"

namespace dealtSeeds {
namespace {

struct State {
    bool started = false;
    std::vector<rating::DealtSeed> kept;
    std::shared_ptr<platform::HttpRequest> asking;
    double nextAsk = 0;  // game time
    std::shared_ptr<platform::HttpRequest> dailyRequest;
    DailyState daily;
};

State& state() {
    static State s;
    return s;
}

std::string host() {
    std::string h = game::BuildSettings::get().ratingHost;
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

// "SEED TOKEN", exactly.
std::optional<rating::DealtSeed> readLine(const std::string& line) {
    // The split is at the first space; a further one stays in the token and is left to tokenError
    // to judge.
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    auto seed = rating::readSeedText(std::string_view(line).substr(0, space));
    std::string token = line.substr(space + 1);
    if (!seed || !rating::tokenError(token).empty()) return std::nullopt;
    return rating::DealtSeed{*seed, std::move(token)};
}

std::vector<rating::DealtSeed> load() {
    std::vector<rating::DealtSeed> seeds;
    const std::string path = platform::files::path(kFileName);
    if (platform::files::saving() != platform::files::Saving::On || !platform::files::exists(path)) return seeds;
    // kMaxKept lines of at most 20 + 1 + 200 characters, and room for line ends.
    auto lines = platform::files::readLines(path, 4096);
    if (!lines) {
        platform::log::info("rating: the kept seeds cannot be read; new ones are asked for");
        return seeds;
    }
    std::size_t skipped = 0;
    for (const auto& line : *lines) {
        if (line.empty()) continue;
        auto seed = readLine(line);
        // Good lines beyond kMaxKept count as skipped too. They stay in the file until the next
        // save() rewrites it from the kept list.
        if (!seed || seeds.size() >= kMaxKept) {
            ++skipped;
            continue;
        }
        seeds.push_back(std::move(*seed));
    }
    if (skipped > 0) platform::log::info("rating: skipped " + std::to_string(skipped) + " unusable kept seeds");
    return seeds;
}

void save() {
    std::string text;
    for (const auto& s : state().kept) text += std::to_string(s.seed) + " " + s.token + "\n";
    platform::files::writeText(platform::files::path(kFileName), text);
}

void finishAsk() {
    auto& s = state();
    // Moving the request out frees the slot for a later ask, while the local pointer keeps the
    // answer and error text readable below.
    auto request = std::move(s.asking);
    s.asking.reset();
    std::optional<rating::DealtSeeds> answer;
    if (!request->networkError && !request->httpError) answer = rating::readSeeds(request->text());
    // An answer with no seeds counts as a failure: the queue would still be empty, and without the
    // wait askInMenu() would ask again on the next frame.
    if (!answer || answer->seeds.empty()) {
        platform::log::info("rating: no seeds dealt: " +
                            (request->errorText.empty() ? std::string("not a seeds answer") : request->errorText));
        s.nextAsk = platform::currentGameTime() + kRetrySeconds;
        return;
    }
    // Seeds join at the back in the order dealt. With an empty queue and eight seeds in the
    // answer, the first five are kept and three dropped.
    for (auto& seed : answer->seeds) {
        if (s.kept.size() >= kMaxKept) break;
        s.kept.push_back(std::move(seed));
    }
    save();
}

void finishDaily() {
    auto& s = state();
    auto request = std::move(s.dailyRequest);
    s.dailyRequest.reset();
    std::optional<rating::DealtSeeds> answer;
    if (!request->networkError && !request->httpError) answer = rating::readSeeds(request->text());
    // Raised for success and failure alike, so whoever compares versions notices either outcome.
    ++s.daily.version;
    // A daily answer must hold exactly one seed and name its day, which fetchDaily() later
    // compares with todayUtc().
    if (answer && answer->seeds.size() == 1 && !answer->day.empty()) {
        s.daily.state = Daily::Ready;
        s.daily.day = answer->day;
        s.daily.seed = answer->seeds.front();
    } else {
        platform::log::info("rating: no daily seed: " +
                            (request->errorText.empty() ? std::string("not a daily seed answer") : request->errorText));
        s.daily.state = Daily::Failed;
    }
}

}  // namespace

void start() {
    reset();
    auto& s = state();
    s.started = true;
    s.kept = load();
}

void reset() {
    auto& s = state();
    // Running requests are cancelled while State still holds them; the assignment below drops the
    // pointers.
    if (s.asking) s.asking->cancel();
    if (s.dailyRequest) s.dailyRequest->cancel();
    s = State{};
}

void askInMenu() {
    auto& s = state();
    // Asks only when the queue has run dry, so one remaining seed is enough to hold back a
    // request. nextAsk starts at 0, which lets the first ask go out without a wait.
    if (!s.started || s.asking || !s.kept.empty() || platform::currentGameTime() < s.nextAsk) return;
    s.asking = platform::network().postJson(host() + "/rating/v1/seeds",
                                            rating::writeSeedsRequest(worldRating::installId()));
}

void poll() {
    auto& s = state();
    if (s.asking && s.asking->done()) finishAsk();
    if (s.dailyRequest && s.dailyRequest->done()) finishDaily();
}

const std::vector<rating::DealtSeed>& kept() { return state().kept; }

bool dealNextGame() {
    auto& s = state();
    if (!s.started || s.kept.empty()) return false;
    // A copy, because erasing the front element would leave a reference to it dangling.
    const rating::DealtSeed seed = s.kept.front();
    s.kept.erase(s.kept.begin());
    // The shortened list goes to the file before the recorder gets the seed, so that a restart
    // does not deal the same one again.
    save();
    replayRecorder::useSeed(seed.seed);
    replayRecorder::useToken(seed.token, false);
    return true;
}

std::string todayUtc() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share a static one. The date
    // takes ten characters and a terminator, which fits the buffer.
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// A failed or outdated seed is asked for again at once; the retry wait applies to the menu's asks
// alone.
void fetchDaily(int difficulty) {
    auto& s = state();
    // Taken before daily is replaced, since a fresh DailyState would restart the count at 0. From
    // version 3, loading becomes 4 and the answer makes it 5.
    const int version = s.daily.version + 1;
    if (!s.started) {
        s.daily = DailyState{Daily::Failed, difficulty, {}, {}, version};
        return;
    }
    // A day's seed from before midnight (UTC) is yesterday's table.
    if (s.daily.difficulty == difficulty &&
        (s.dailyRequest || (s.daily.state == Daily::Ready && s.daily.day == todayUtc())))
        return;
    // finishDaily() does not check which difficulty an answer belongs to, so the old request has
    // to go before the new state is set.
    if (s.dailyRequest) s.dailyRequest->cancel();
    s.dailyRequest.reset();
    s.daily = DailyState{Daily::Loading, difficulty, {}, {}, version};
    s.dailyRequest = platform::network().postJson(host() + "/rating/v1/seeds",
                                                  rating::writeDailySeedRequest(worldRating::installId(), difficulty));
}

const DailyState& daily() { return state().daily; }

// Unlike a kept seed, the day's seed is not used up: the state stays Ready, and the same table can
// be dealt again.
bool dealDailyGame(int difficulty) {
    const auto& d = state().daily;
    if (d.state != Daily::Ready || d.difficulty != difficulty) return false;
    replayRecorder::useSeed(d.seed.seed);
    replayRecorder::useToken(d.seed.token, true);
    return true;
}

}  // namespace dealtSeeds
