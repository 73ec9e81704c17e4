/*
 * Runs start-up as a chain of delayed steps, each scheduling the next by its name in the
 * operations table. Settings pass through the shared GameRecord: read into it from the file's last
 * line, or written out from it when there is no file. The chain ends either directly in the menu
 * or in a sequence that waits for the banner reply first. Unreadable settings and a failed request
 * are logged and do not stop the way to the menu.
 */
#include "game/SceneIds.h"
#include "startup/StartupController.h"

#include "game/SettingsFile.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "game/BuildSettings.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"

namespace {
constexpr const char* kStatisticPath = "/Velmora/php/getstatistic.php";
// A player sees six banners a game; a list longer than this is not a list of
// banners but a server filling our memory, so the rest is ignored.
constexpr size_t kMaxBanners = 1000;

}  // namespace

void StartupController::start() {
    auto& b = GameRecord::get();
    // The path must be set before loadVar runs, which both reads and creates the file there.
    fileVar = platform::files::path(b.names.fileVar);
    if (nver)
        if (auto t = nver->get<platform::Text>()) t->text = b.run.nVer;
    if (canvasLogin)
        if (auto c = canvasLogin->get<platform::Canvas>()) c->enabled = true;
    auto& app = platform::Engine::get().app;
    app.targetFrameRate = b.run.frameRate;
    platform::invoke(*this, "loadVar", 0.8f);
}

void StartupController::loadVar() {
    // Set before the file is looked at, so it is true even when the file is absent or cannot be
    // parsed.
    GameRecord::get().settings.settingsRead = true;
    if (platform::files::exists(fileVar)) {
        auto lines = platform::files::readLines(fileVar);
        // Only the last line counts. A failed read becomes an empty string and goes through
        // parseSettings like any other line.
        varData = lines ? platform::files::lastLine(*lines) : std::string();
        parseSettings(varData);
        return;
    }
    settingsFile::writeSettings(fileVar);
    // The new file's settings are parsed from memory, so a first run takes the same path onward as
    // a later one.
    parseSettings(settingsFile::settingsLine(GameRecord::get().settings));
}

void StartupController::parseSettings(std::string line) {
    if (!settingsFile::applySettingsLine(line, GameRecord::get().settings)) {
        platform::log::info("error load");
        platform::invoke(*this, "setMenu", 0.5f);
        return;
    }
    platform::invoke(*this, GameRecord::get().settings.onLogin == 1 ? "loginGP" : "setMenu", 0.5f);
}

// Adds only another half second before setMenu.
void StartupController::loginGP() { platform::invoke(*this, "setMenu", 0.5f); }

void StartupController::setMenu() {
    const std::string& host = game::BuildSettings::get().serverHost;
    if (host.empty()) {
        // No server configured: the game runs without house banners.
        platform::Engine::get().loadScene(game::scene::kMenu);
        return;
    }
    // The wait spans many frames, so it runs as a sequence on this object instead of blocking.
    platform::startSequence(*gameObject, requestBanners(host + kStatisticPath));
}

platform::Task StartupController::requestBanners(std::string url) {
    auto& b = GameRecord::get();
    auto& app = platform::Engine::get().app;
    std::string lang = app.localeLanguage + "-" + app.localeCountry;
    std::string res = std::to_string(app.screenWidth) + "x" + std::to_string(app.screenHeight);
    auto request = platform::network().postForm(url, {{"select", "statistic"},
                                                      {"codeep", game::BuildSettings::get().identificationCode},
                                                      {"mylang", lang},
                                                      {"ver", b.run.nVer},
                                                      {"res", res}});
    platform::HttpRequest* pending = request.get();  // the local keeps it alive
    co_await platform::until([pending] { return pending->done(); });
    if (request->networkError || request->httpError) {
        platform::log::info(request->errorText);
    } else {
        std::string text = request->text();
        // An empty reply skips the parser, which would clear the list, so banners already held
        // stay.
        if (!text.empty()) parseBannerReply(text);
    }
    platform::Engine::get().loadScene(game::scene::kMenu);
}

void parseBannerReply(const std::string& reply) {
    auto& list = GameRecord::get().house.banners;
    // A reply replaces the old list and is never merged with it.
    list.clear();
    size_t ignored = 0;
    for (auto& piece : platform::format::split(reply, ';')) {
        // For "a^b^c^d;e^f;" the first piece gives name a, pic b and link c, with d unused; the
        // second has two fields and is dropped.
        auto f = platform::format::split(piece, '^');
        // An empty piece after a closing ";" or a cut entry carries no banner.
        if (f.size() < 3) continue;
        if (list.size() >= kMaxBanners) {
            ++ignored;
            // Goes on instead of stopping, so that the log line can tell how many were left out.
            continue;
        }
        Banner banner;
        banner.name = f[0];
        banner.pic = f[1];
        banner.link = f[2];
        list.push_back(std::move(banner));
    }
    if (ignored > 0)
        platform::log::info("banner list: kept the first " + std::to_string(kMaxBanners) + ", ignored " +
                            std::to_string(ignored));
    auto& turn = GameRecord::get().house.numShowBanner;
    // Keeps the turn a usable index after the list changed: with 3 banners, 2 stays and 3 goes
    // back to 0. An empty list also gives 0.
    if (turn < 0 || turn >= static_cast<int>(list.size())) turn = 0;
}
