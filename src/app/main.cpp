// Six Pockets: the command line, the data directory and the settings of the
// build, then the SDL front end and the game's boot, then the loop.
#include <SDL.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/CommandLine.h"
#include "app/ReplayCommand.h"
#include "platform/DataDir.h"
#include "platform/DataLock.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Worker.h"
#include "game/BuildSettings.h"
#include "game/Version.h"
#include "platform/UiEvents.h"
#include "platform/sdl/FrontEnd.h"

namespace {

#if defined(__EMSCRIPTEN__)
// The page's own file system, where the data folder is a mount point of its
// own right under the root and nothing else lives: no system to scatter over.
constexpr bool kGuardRoot = false;
#else
constexpr bool kGuardRoot = true;
#endif

// Empty when no usable folder is found; the reason is logged.
std::string chooseDataDir(const std::string& fromCommandLine) {
    std::string chosen = fromCommandLine;
    if (chosen.empty())
        if (const char* env = std::getenv("SIXPOCKETS_DATA_DIR"); env && *env) chosen = env;
    if (!chosen.empty()) {
        if (!kGuardRoot || !platform::dataDir::tooCloseToRoot(chosen)) return chosen;
        platform::log::error("the data directory " + chosen + " is the root or right under it");
        return {};
    }
#if defined(__linux__) && !defined(__ANDROID__)
    const passwd* account = ::getpwuid(::getuid());
    std::string accountHome = account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
    std::string dir = platform::dataDir::fromEnvironment([](const char* name) { return std::getenv(name); }, accountHome);
    if (!dir.empty()) return dir;
    platform::log::error("no data directory: neither XDG_DATA_HOME nor HOME names a usable folder");
#else
    if (char* pref = SDL_GetPrefPath("Velmora", "SixPockets")) {
        std::string dir = pref;
        SDL_free(pref);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!kGuardRoot || !platform::dataDir::tooCloseToRoot(dir)) return dir;
    }
    platform::log::error(std::string("no data directory: ") + SDL_GetError());
#endif
    return {};
}

// For a run without a data directory: a folder of this account's own in the
// system's temporary folder, so the game still works and says where it wrote.
std::string temporaryDataDir() {
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    const std::string own = "sixpockets-" + std::to_string(::getuid());
    std::string dir = ec || tmp.empty() ? std::string() : (tmp / own).string();
    return platform::dataDir::tooCloseToRoot(dir) ? "/tmp/" + own : dir;
}

// One writer per data folder; the holder clears what crashed writes left.
// Whoever cannot take the lock writes nothing, as a second copy would.
void takeDataDir(const std::string& dir) {
#ifndef __EMSCRIPTEN__
    using platform::dataLock::Result;
    if (platform::files::saving() != platform::files::Saving::On) return;
    // Held until the process ends: the descriptor is never closed.
    static platform::dataLock::Lock lock = platform::dataLock::take(dir);
    if (lock.result == Result::Held) {
        platform::dataLock::removeLeftovers(dir, lock);
    } else if (lock.result == Result::OtherCopy) {
        platform::files::setSaving(platform::files::Saving::OtherCopy, "another copy of the game uses " + dir);
        platform::log::error("another copy of the game uses " + dir + ": this one saves nothing");
    } else {
        // A link or a folder where the lock should be: no one can say whether
        // another copy writes here, so this one leaves the folder alone.
        platform::files::setSaving(platform::files::Saving::OtherCopy, "no lock on " + dir);
        platform::log::error("no lock on the data directory: " + lock.error + ": this one saves nothing");
    }
#else
    (void)dir;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using app::CommandLine;
    CommandLine options;
    std::string error;
    if (!CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "sixpockets: %s\n%s", error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(game::kVersionText);
        return 0;
    }
    // Before any data folder is chosen: a replay plays in a scratch folder.
    if (!options.playReplay.empty()) return app::playReplayFile(options.playReplay);

    platform::log::setEcho(true);
    platform::log::setVerbose(options.verbose);

    auto& settings = game::BuildSettings::get();
    settings.loadEnvironment();
    if (!options.serverHost.empty()) settings.serverHost = options.serverHost;
    if (!options.ratingHost.empty()) settings.ratingHost = options.ratingHost;
    if (!options.caFile.empty()) settings.caFile = options.caFile;

    std::string dataDir = chooseDataDir(options.dataDir);
    if (dataDir.empty()) {
        const char* env = std::getenv("SIXPOCKETS_DATA_DIR");
        if (!options.dataDir.empty() || (env != nullptr && *env != '\0')) {
            std::fprintf(stderr, "sixpockets: refusing a data directory at or right under the file-system root\n");
            return 2;
        }
        dataDir = temporaryDataDir();
        // Others share the temporary folder: a folder someone else made
        // there first could hand our files to them.
        if (std::string why = platform::dataDir::unfitFallback(dataDir, ::geteuid()); !why.empty()) {
            platform::files::setSaving(platform::files::Saving::Off, why);
            platform::log::error("files of this run are not saved: " + why);
        } else {
            platform::log::error("files of this run go to " + dataDir);
        }
    }
    platform::files::setDataDir(dataDir);
    platform::log::info("data directory " + platform::files::dataDir());
    takeDataDir(dataDir);

    platform::random::seed(options.hasSeed
                               ? options.seed
                               : static_cast<std::uint64_t>(
                                     std::chrono::system_clock::now().time_since_epoch().count()));

    // The script is read before any window opens: a file far larger than any
    // script is a wrong command line.
    platform::sdl::Script script;
    if (!options.script.empty()) {
        using Load = platform::sdl::ScriptRunner::Load;
        Load loaded = platform::sdl::ScriptRunner::read(options.script, script);
        if (loaded == Load::TooLarge) {
            std::fprintf(stderr, "sixpockets: refusing the script %s: larger than 1 MiB\n", options.script.c_str());
            return 2;
        }
        if (loaded == Load::Unreadable) return 1;
    }

    platform::sdl::FrontEnd frontEnd(options.frontEnd());
    frontEnd.setScript(std::move(script));
    if (!frontEnd.open()) return 1;

    platform::ui::install();
    app::setAutoplay(options.autoplay);
#ifndef __EMSCRIPTEN__
    // Writes and decodes leave the frame from here on.
    platform::worker::start();
#endif
    app::boot();
    int code = frontEnd.run();
#ifndef __EMSCRIPTEN__
    // Nothing written is lost at quit: the last writes land before the process ends.
    platform::worker::finish();
#endif
    // The scene goes before the physics world and the audio device it uses.
    platform::Engine::get().reset();
    return code;
}
