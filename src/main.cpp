// Six Pockets: the command line, the data directory and the settings of the
// build, then the SDL front end and the game's boot, then the loop.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Boot.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "game/BuildSettings.h"
#include "platform/UiEvents.h"
#include "platform/sdl/CommandLine.h"
#include "platform/sdl/FrontEnd.h"

namespace {

// Takes the first source that gives a directory: the command line, the environment variable, SDL's
// per-user folder, then the current one. An empty option or an empty variable counts as not given.
std::string chooseDataDir(const std::string& fromCommandLine) {
    if (!fromCommandLine.empty()) return fromCommandLine;
    if (const char* env = std::getenv("SIXPOCKETS_DATA_DIR"); env && *env) return env;
    if (char* pref = SDL_GetPrefPath("Velmora", "SixPockets")) {
        std::string dir = pref;
        // The caller owns SDL's buffer; it is freed once the path has been copied into dir.
        SDL_free(pref);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        // SDL ends its path with a separator, so "/data/SixPockets/" leaves here as
        // "/data/SixPockets". The size check in the loop keeps a bare "/" from becoming empty.
        return dir;
    }
    platform::log::error(std::string("no data directory: ") + SDL_GetError() + "; using the current one");
    return ".";
}

}  // namespace

int main(int argc, char** argv) {
    using platform::sdl::CommandLine;
    CommandLine options;
    std::string error;
    // Exit codes: 2 for a bad command line, 1 when the front end does not open, 0 for help and
    // version, otherwise what the loop returns.
    if (!CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "sixpockets: %s\n%s", error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("v " SIXPOCKETS_VERSION);
        return 0;
    }

    platform::log::setEcho(true);
    platform::log::setVerbose(options.verbose);

    auto& settings = game::BuildSettings::get();
    settings.loadEnvironment();
    // Applied after the environment, so an option given on the command line wins over it; an empty
    // one leaves the setting alone.
    if (!options.serverHost.empty()) settings.serverHost = options.serverHost;
    if (!options.caFile.empty()) settings.caFile = options.caFile;

    platform::files::setDataDir(chooseDataDir(options.dataDir));
    platform::log::info("data directory " + platform::files::dataDir());

    // A given seed starts the same random sequence each time; without one the clock's tick count
    // makes the runs differ.
    platform::random::seed(options.hasSeed
                               ? options.seed
                               : static_cast<std::uint64_t>(
                                     std::chrono::system_clock::now().time_since_epoch().count()));

    // A local of main, so it is destroyed only on return, after the engine has been reset below.
    platform::sdl::FrontEnd frontEnd(options);
    if (!frontEnd.open()) return 1;

    platform::ui::install();
    game::setAutoplay(options.autoplay);
    game::boot();
    int code = frontEnd.run();
    // The scene goes before the physics world and the audio device it uses.
    platform::Engine::get().reset();
    return code;
}
