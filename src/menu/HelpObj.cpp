/*
 * Shows one of six help pages at a time and turns them by buttons or a sideways swipe. currentPage
 * is the index into arrPage, whose empty slot 0 lets the numbering start at 1; every change of
 * page ends in showPage, which hides all pages before showing one.
 */
#include "menu/HelpObj.h"

#include <cmath>

#include "platform/GameObject.h"

void HelpObj::buildPages() { arrPage = {nullptr, page_01, page_02, page_03, page_04, page_05, page_06}; }

void HelpObj::start() {
    buildPages();
    currentPage = 1;
    showPage();
}

void HelpObj::showPage() {
    if (!arrPage[1]) buildPages();  // a button may come before start()
    for (auto p : arrPage)
        if (p) p->setActive(false);
    if (auto p = arrPage[static_cast<size_t>(currentPage)]) p->setActive(true);
}

void HelpObj::strLeft() {
    // Left of page 1 comes the last page, so currentPage never drops to the empty slot 0.
    currentPage = currentPage - 1 < 1 ? kPages : currentPage - 1;
    showPage();
}

void HelpObj::strRight() {
    currentPage = currentPage + 1 > kPages ? 1 : currentPage + 1;
    showPage();
}

void HelpObj::showObj() {
    currentPage = 1;
    showPage();
}

// No object of the menu answers this; the window is left by the back rule.
void HelpObj::closeObj() {
    if (mainMenu) mainMenu->send("onGeneralMenu");
}

void HelpObj::onBeginDrag(platform::Vec2 pos) { startPosition = pos; }

void HelpObj::onDrag(platform::Vec2) {}

void HelpObj::onEndDrag(platform::Vec2 pos) {
    platform::Vec2 d = pos - startPosition;
    // A short drag, or one at least as much vertical as horizontal, turns nothing.
    if (std::abs(d.x) > std::abs(d.y) && std::abs(d.x) > swipeThreshold) {
        if (d.x > 0) strLeft();
        else strRight();
    }
}
