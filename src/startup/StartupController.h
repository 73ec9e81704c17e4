#pragma once
// The start-up controller: shows the version, reads or creates the settings
// file, asks the maker's server for the house banner list and loads the menu.
// Timeline: 0.8 s settings, 1.3 s banner request (1.8 s after the sign-in
// step when onLogin is 1), then the menu scene whatever the reply.
#include <memory>
#include <string>

#include "platform/Ops.h"
#include "platform/Sequence.h"

namespace platform {
class GameObject;
class HttpRequest;
}  // namespace platform

struct StartupController {
    platform::GameObject* gameObject = nullptr;
    platform::GameObject* canvasLogin = nullptr;
    platform::GameObject* nver = nullptr;
    std::string varData;
    std::string fileVar;

    void start();
    void loadVar();
    void parseSettings(std::string line);
    void loginGP();
    void setMenu();

    static constexpr auto operations = platform::ops(
        "loadVar", &StartupController::loadVar,
        "loginGP", &StartupController::loginGP,
        "setMenu", &StartupController::setMenu);

private:
    platform::Task requestBanners(std::string url);
};

// Splits the banner list reply ("name^pic^link;name^pic^link") in reply order.
// Entries with fewer than three fields are skipped; at most 1000 are kept.
void parseBannerReply(const std::string& reply);
