#pragma once
// The help window: six pages, one shown at a time. Arrow buttons and a
// horizontal swipe turn the pages, wrapping round at both ends. Pages 1 to 4
// show the gestures, 5 and 6 the rules and the scoring.
#include <array>

#include "platform/Math.h"
#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct HelpWindow {
    platform::GameObject* gameObject = nullptr;
    platform::GameObject* page_01 = nullptr;
    platform::GameObject* page_02 = nullptr;
    platform::GameObject* page_03 = nullptr;
    platform::GameObject* page_04 = nullptr;
    platform::GameObject* page_05 = nullptr;
    platform::GameObject* page_06 = nullptr;
    platform::GameObject* mainMenu = nullptr;

    static constexpr int kPages = 6;
    std::array<platform::GameObject*, kPages + 1> arrPage{};  // slot 0 empty
    int currentPage = 1;
    platform::Vec2 startPosition{};
    float swipeThreshold = 50;  // screen pixels

    void start();
    void pageLeft();
    void pageRight();
    void showHelp();
    void closeHelp();

    void onBeginDrag(platform::Vec2 pos);
    void onDrag(platform::Vec2 pos);
    void onEndDrag(platform::Vec2 pos);

    
private:
    void buildPages();
    void showPage();
};
