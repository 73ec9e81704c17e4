#pragma once
// Application services: frame rate, screen size, quit, opening addresses,
// keeping the screen awake. The front end reads and fulfils these requests.
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct App {
    int targetFrameRate = 60;
    int screenWidth = 540;  // window pixels
    int screenHeight = 960;
    bool keepScreenAwake = false;
    // What a notch, rounded corners or a home bar cover at the window's
    // edges (window pixels), and window pixels per point (CSS pixel), so a
    // margin can be asked for in points. The browser page fills them.
    struct Insets {
        float top = 0, right = 0, bottom = 0, left = 0;
        bool operator==(const Insets&) const = default;
    };
    Insets safeInsets;
    float pixelsPerPoint = 1;
    bool quitRequested = false;
    // A text field waits for typing: the front end asks for the phone's
    // keyboard (text input) while it is true.
    bool wantsText = false;
    // Where that field stands, in window pixels from the top left: a page
    // puts a text box of its own there, since a canvas gets no phone keyboard.
    struct Area {
        float left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Area&) const = default;
    };
    Area textArea;

    void quit() { quitRequested = true; }

    // Run as the process leaves, whichever way it goes: the game's own exit,
    // the window's close button, SIGTERM or SIGINT (SDL turns them into a
    // quit event), the page put away for good. It may run more than once on
    // the web, where a hidden page can come back.
    std::function<void()> onLeave;
    void leave() {
        if (onLeave) onLeave();
    }

    // A short buzz of the phone, in milliseconds, where it has one (the page's
    // navigator.vibrate); the front end fulfils it, the last few are kept for tests.
    std::function<void(int)> vibrator;
    std::vector<int> vibrations;
    void vibrate(int ms) {
        if (vibrations.size() < 16) vibrations.push_back(ms);
        if (vibrator) vibrator(ms);
    }

    // Opens an http or https address in the system browser; anything else is
    // refused, so a server's text can never start a program or open a file.
    bool openUrl(const std::string& url);
    std::vector<std::string> openedUrls;           // what was asked, for tests
    std::function<void(const std::string&)> opener;  // set by the front end

    // System locale, e.g. "en" and "US"; the front end fills them.
    std::string localeLanguage = "en";
    std::string localeCountry = "US";
};

bool isWebAddress(const std::string& url);

}  // namespace platform
