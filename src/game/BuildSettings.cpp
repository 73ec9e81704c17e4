/*
 * Keeps one process-wide settings object, overlays it from the environment on request and derives
 * the web client's settings from it.
 */
#include "game/BuildSettings.h"

#include <cstdlib>

#include "game/Version.h"

namespace game {

BuildSettings& BuildSettings::get() {
    static BuildSettings s;
    return s;
}

void BuildSettings::loadEnvironment() {
    auto take = [](const char* name, std::string& field) {
        // An unset variable keeps the field's value; one set to nothing empties it.
        if (const char* v = std::getenv(name)) field = v;
    };
    take("SIXPOCKETS_SERVER_HOST", serverHost);
    take("SIXPOCKETS_RATING_HOST", ratingHost);
    take("SIXPOCKETS_CODE", identificationCode);
    take("SIXPOCKETS_STORE_LINK", storeLink);
    take("SIXPOCKETS_PRIVACY_BASE", privacyBase);
    take("SIXPOCKETS_HOME_PAGE", homePage);
    take("SIXPOCKETS_CA_FILE", caFile);
}

// Returns a copy, so call it after loadEnvironment.
platform::HttpSettings BuildSettings::httpSettings() const {
    platform::HttpSettings http;
    http.caFile = caFile;
    http.userAgent = kUserAgent;
    return http;
}

}  // namespace game
