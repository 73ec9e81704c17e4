/*
 * Keeps the waiting games as plain text, one replay per line, and filters them on the way back in.
 * Reading drops lines that replay::read rejects, then trims to the newest games; writing replaces
 * the whole text with the list it is given.
 */
#include "game/RatingQueueFile.h"

#include "game/Replay.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace ratingQueueFile {

std::vector<std::string> load() {
    std::vector<std::string> replays;
    const std::string path = platform::files::path(kFileName);
    // With saving off or no file yet, an empty queue is the normal result, so nothing is logged.
    if (platform::files::saving() == platform::files::Saving::Off || !platform::files::exists(path)) return replays;
    auto lines = platform::files::readLines(path, kMaxGames * (replay::kMaxBytes + 2));
    if (!lines) {
        platform::log::info("rating: the waiting games cannot be read; they are dropped");
        return replays;
    }
    std::size_t dropped = 0;
    for (auto& line : *lines) {
        if (line.empty()) continue;
        auto r = replay::read(line);
        if (!r.replay || r.replay->continued || r.replay->token.empty()) {
            ++dropped;
            continue;
        }
        replays.push_back(std::move(line));
    }
    if (replays.size() > kMaxGames) {
        dropped += replays.size() - kMaxGames;
        // Lines run oldest first, so the surplus goes from the front: 12 usable games lose the
        // first 2.
        replays.erase(replays.begin(), replays.end() - static_cast<std::ptrdiff_t>(kMaxGames));
    }
    if (dropped > 0) platform::log::info("rating: dropped " + std::to_string(dropped) + " unusable waiting games");
    return replays;
}

bool save(const std::vector<std::string>& replays) {
    std::string text;
    for (const auto& r : replays) text += r + "\n";
    return platform::files::writeText(platform::files::path(kFileName), text);
}

}  // namespace ratingQueueFile
