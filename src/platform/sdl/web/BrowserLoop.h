#pragma once
// The browser build's main loop: the page calls FrontEnd::step once per
// animation frame (the browser paces it; nothing may block or sleep). Under
// --fast it runs as many 1/60 s frames as fit in a few milliseconds, so
// scripted runs go faster than real time without freezing the page. When
// the game quits the loop stops and the page is told (it shows a way back).
//
// Also the file seam: every write to the data directory (an IndexedDB
// mount, set up by pre.js before main) is followed by a sync to the
// browser's storage.
#include <string>

#include "platform/App.h"

namespace platform::sdl {
class FrontEnd;
}

namespace platform::sdl::web {

int runInBrowser(FrontEnd& frontEnd, bool fast);

// Asks the page to copy the data directory to IndexedDB (batched by pre.js).
void syncFiles();

// Opens an address in a new tab with no way back to this page (no opener,
// no referrer).
void openLink(const std::string& url);

// Buzzes the phone for `ms` milliseconds where the browser offers it.
void vibrate(int ms);

// Shows the page's text box over `area` (window pixels of a window this
// wide and high), or hides it. What is typed there comes back as the
// input's replaced text; its Return (the phone's "done") as a Return key.
void showTextBox(bool on, const App::Area& area, int windowWidth, int windowHeight);

}  // namespace platform::sdl::web
