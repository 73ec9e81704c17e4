/*
 * Reads one replay from a file, plays it and prints the outcome as a single line. playReplayFile
 * bounds and trims the file's text, parses it, then points the file layer at a ScratchDir before
 * playReplay runs. Each failure goes through refuse, whose return value is passed on as the
 * result.
 */
#include "app/ReplayCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ReplayPlayer.h"
#include "game/Replay.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace app {
namespace {

int refuse(const std::string& why) {
    std::printf("replay refused: %s\n", why.c_str());
    std::fflush(stdout);
    return 1;
}

// A folder of this run's own for the table's files, removed afterwards.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec || tmp.empty()) ? std::string("/tmp") : tmp.string()) + "/sixpockets-replay-XXXXXX";
        // mkdtemp fills in the X's in place and creates the folder. When it fails, path stays
        // empty, which playReplayFile checks and the destructor skips.
        if (const char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

int playReplayFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("cannot read " + file);
    // One byte more than any replay, to tell a replay at the bound from a larger file.
    std::string json(replay::kMaxBytes + 1, '\0');
    in.read(json.data(), static_cast<std::streamsize>(json.size()));
    // A short read leaves the rest of the buffer as zero bytes, so the text is cut to the count
    // read.
    json.resize(static_cast<size_t>(in.gcount()));
    if (json.size() > replay::kMaxBytes) return refuse(file + " is larger than a replay can be");
    while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();

    auto read = replay::read(json);
    if (!read.replay) return refuse(read.error);

    ScratchDir scratch;
    if (scratch.path.empty()) return refuse("no scratch folder to play in");
    platform::files::setDataDir(scratch.path);
    platform::log::setEcho(false);
    ReplayOutcome out = playReplay(*read.replay);
    if (!out.played) return refuse(out.error);

    std::string levels;
    for (int i = 1; i <= replay::kLevels; ++i)
        levels += (i > 1 ? "," : "") + std::to_string(out.levelScores[static_cast<size_t>(i)]);
    // sameReplay compares the texts byte for byte, which is why the line ends were stripped above.
    std::printf("replay played: {\"levels\":[%s],\"winBonus\":%d,\"total\":%lld,\"strikes\":%d,\"sameReplay\":%s}\n",
                levels.c_str(), out.winBonus, out.total, out.strikes, out.recorded == json ? "true" : "false");
    std::fflush(stdout);
    return 0;
}

}  // namespace app
