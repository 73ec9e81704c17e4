/*
 * Keeps one help page visible and changes it on a button or a swipe. Both ways set currentPage and
 * call showPage, which builds the page table if start() has not run yet; the wrapping in pageLeft
 * and pageRight keeps the index within 1 to kPages.
 */
#include "menu/HelpWindow.h"

#include <cmath>

#include "platform/GameObject.h"

void HelpWindow::buildPages() { arrPage = {nullptr, page_01, page_02, page_03, page_04, page_05, page_06}; }

void HelpWindow::start() {
    buildPages();
    currentPage = 1;
    showPage();
}

void HelpWindow::showPage() {
    if (!arrPage[1]) buildPages();  // a button may come before start()
    for (auto p : arrPage)
        if (p) p->setActive(false);
    if (auto p = arrPage[static_cast<size_t>(currentPage)]) p->setActive(true);
}

void HelpWindow::pageLeft() {
    currentPage = currentPage - 1 < 1 ? kPages : currentPage - 1;
    showPage();
}

void HelpWindow::pageRight() {
    currentPage = currentPage + 1 > kPages ? 1 : currentPage + 1;
    showPage();
}

void HelpWindow::showHelp() {
    currentPage = 1;
    showPage();
}

// Leaves the help window the way the back key does.
void HelpWindow::closeHelp() {
    if (mainMenu) mainMenu->send("setBack");
}

void HelpWindow::onBeginDrag(platform::Vec2 pos) { startPosition = pos; }

void HelpWindow::onDrag(platform::Vec2) {}

void HelpWindow::onEndDrag(platform::Vec2 pos) {
    platform::Vec2 d = pos - startPosition;
    // With the threshold at 50, a drag of (60, 20) goes back a page and (-60, 20) goes forward;
    // (60, 80) is mostly vertical and (50, 0) is not past the threshold, so neither turns one.
    if (std::abs(d.x) > std::abs(d.y) && std::abs(d.x) > swipeThreshold) {
        if (d.x > 0) pageLeft();
        else pageRight();
    }
}
