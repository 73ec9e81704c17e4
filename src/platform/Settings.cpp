/*
 * Keeps one settings object for the whole process and overwrites its fields from environment
 * variables; an unset variable leaves its field alone, while an empty one clears it.
 */
#include "platform/Settings.h"

#include <cstdlib>

namespace platform {

Settings& Settings::get() {
    static Settings s;
    return s;
}

void Settings::loadEnvironment() {
    auto take = [](const char* name, std::string& field) {
        if (const char* v = std::getenv(name)) field = v;
    };
    take("SIXPOCKETS_SERVER_HOST", serverHost);
    take("SIXPOCKETS_CODE", identificationCode);
    take("SIXPOCKETS_STORE_LINK", storeLink);
    take("SIXPOCKETS_PRIVACY_BASE", privacyBase);
    take("SIXPOCKETS_HOME_PAGE", homePage);
    take("SIXPOCKETS_CA_FILE", caFile);
}

}  // namespace platform
