/*
 * Stores one unfinished game's replay as a line of text, with "0" standing for none. save writes
 * the line or falls back to clear; take reads it, clears the file and accepts only a replay of the
 * running version that is not marked continued.
 */
#include "game/SavedReplayFile.h"

#include "game/Version.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace files = platform::files;

namespace savedReplayFile {
namespace {
constexpr const char* kNone = "0";
std::string path() { return files::path(kFileName); }
}  // namespace

bool save(const std::optional<replay::Replay>& soFar, long long score) {
    // Overwrites an earlier replay, which would otherwise be taken for this game's.
    if (!soFar) return clear();
    replay::Replay r = *soFar;
    r.score = score;
    std::string line = replay::write(r);
    if (line.size() > replay::kMaxBytes) return clear();
    return files::writeText(path(), line + "\n");
}

std::optional<replay::Replay> take() {
    const std::string p = path();
    if (files::saving() == files::Saving::Off || !files::exists(p)) return std::nullopt;
    // The bound leaves room for the line feed that save adds to a line of up to kMaxBytes.
    auto lines = files::readLines(p, replay::kMaxBytes + 2);
    // Cleared before parsing, so a line rejected below is not tried again.
    clear();
    if (!lines) return std::nullopt;
    const std::string last = files::lastLine(*lines);
    const std::string line(platform::format::trim(last));
    if (line.empty() || line == kNone) return std::nullopt;
    auto read = replay::read(line);
    if (!read.replay) {
        platform::log::info("saved game's replay unreadable: " + read.error);
        return std::nullopt;
    }
    if (read.replay->version != game::kVersion || read.replay->continued) {
        platform::log::info("saved game's replay is not this version's game: not ranked");
        return std::nullopt;
    }
    return read.replay;
}

bool clear() {
    // Nothing to clear is nothing to write: a fresh install gets no file.
    if (!files::exists(path())) return true;
    return files::writeText(path(), std::string(kNone) + "\n");
}

}  // namespace savedReplayFile
