#pragma once
// Settings of the build: the maker's server, the world rating's server, the
// identification code, the store link, the privacy page base, the home page
// and an extra certificate authority file. Defaults live here; the command
// line or the environment (SIXPOCKETS_SERVER_HOST, SIXPOCKETS_RATING_HOST,
// SIXPOCKETS_CODE, SIXPOCKETS_STORE_LINK, SIXPOCKETS_PRIVACY_BASE,
// SIXPOCKETS_HOME_PAGE, SIXPOCKETS_CA_FILE) override them. With no server
// host the banner request is skipped; with no rating host nothing is sent.
#include <string>

#include "platform/Http.h"

namespace game {

struct BuildSettings {
    // Scheme and host, e.g. "https://example.org" or "http://127.0.0.1:8080".
    std::string serverHost;
    // The world rating's server, e.g. "https://rating.example"; empty: none.
    std::string ratingHost;
    std::string identificationCode = "1000001";
    std::string storeLink = "https://play.google.com/store/apps/details?id=com.velmora.sixpockets";
    std::string privacyBase = "https://velmora.example";
    std::string homePage = "https://velmora.example";
    std::string caFile;

    static BuildSettings& get();
    // Fills the fields from the environment variables named above.
    void loadEnvironment();
    // The web client's settings for the game: its user agent and this CA file.
    platform::HttpSettings httpSettings() const;
};

}  // namespace game
