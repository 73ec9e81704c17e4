#pragma once
// The game's command line:
//   sixpockets [--data-dir DIR] [--headless] [--fast] [--autoplay]
//              [--script FILE] [--screenshots DIR] [--quit-after SECONDS]
//              [--seed N] [--server-host URL] [--rating-host URL] [--ca-file FILE]
//              [--window-size WxH] [--verbose] [--renderer software|accelerated]
//   sixpockets --play-replay FILE   (plays a replay, prints its scores, quits)
//   sixpockets --version | --help
// Parsing is pure; main.cpp applies the result. The part the front end
// needs (window, pacing, script, screenshots) it hands over as FrontEnd::Options.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/FrontEnd.h"

namespace app {

struct CommandLine {
    std::string dataDir;
    bool headless = false;
    bool fast = false;
    bool autoplay = false;
    std::string script;
    std::string screenshots;
    double quitAfter = -1;  // unscaled seconds; negative: never
    bool hasSeed = false;
    std::uint64_t seed = 0;
    std::string serverHost;
    std::string ratingHost;
    std::string caFile;
    int windowWidth = 540, windowHeight = 960;  // the window at start, in pixels
    bool verbose = false;
    std::string renderer;  // "software", "accelerated" or empty: chosen by the machine
    std::string playReplay;  // a replay file to play instead of the game (app/ReplayCommand.h)
    bool help = false;
    bool version = false;

    // False with `error` set for an unknown option or a missing or bad value.
    static bool parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static const char* usage();

    platform::sdl::FrontEnd::Options frontEnd() const;
};

}  // namespace app
