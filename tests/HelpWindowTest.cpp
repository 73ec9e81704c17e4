// The help pages: arrows and swipes wrap round; opening starts on page 1.
#include <gtest/gtest.h>

#include "menu/HelpWindow.h"
#include "platform/GameObject.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "support/Harness.h"

namespace {

// The tests drive a HelpWindow in three ways: by its arrow methods, by its drag handlers called
// directly, and by touches sent through a canvas. The fixture creates the window and six page
// objects, stores their addresses in the window, and only then steps the engine once, so the first
// frame finds every page in place. Results are read from which page objects are active or, in the
// touch test, from the current page number.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        auto& w = h.scene().create("helpObj");
        help = &w.add<HelpWindow>();
        platform::GameObject** slots[] = {&help->page_01, &help->page_02, &help->page_03,
                                          &help->page_04, &help->page_05, &help->page_06};
        for (int i = 0; i < 6; ++i) *slots[i] = &h.scene().create("page_0" + std::to_string(i + 1), &w);
        h.step();
    }
    // The one page on screen, or 0 when none or several are.
    int shownPage() {
        // Goes 0, then the page number, then -1 for good once a second active page turns up: with
        // 2 and 5 active it is 2, then -1, and the result is 0. Slot 0 of arrPage is not read.
        int shown = 0;
        for (int p = 1; p <= 6; ++p)
            if (help->arrPage[static_cast<size_t>(p)]->activeSelf()) shown = shown ? -1 : p;
        return shown < 0 ? 0 : shown;
    }
    void swipe(float dx, float dy) {
        help->onBeginDrag({300, 400});
        help->onDrag({300 + dx / 2, 400 + dy / 2});
        help->onEndDrag({300 + dx, 400 + dy});
    }
    support::Harness h;
    HelpWindow* help = nullptr;
};

TEST_F(Help, StartsOnPageOneAndArrowsWrapRound) {
    EXPECT_EQ(shownPage(), 1);
    help->pageLeft();
    EXPECT_EQ(shownPage(), 6);
    help->pageRight();
    EXPECT_EQ(shownPage(), 1);
    for (int i = 0; i < 5; ++i) help->pageRight();
    EXPECT_EQ(shownPage(), 6);
    help->pageRight();
    EXPECT_EQ(shownPage(), 1);
}

TEST_F(Help, SwipesTurnPagesOnlyWhenMostlyHorizontalAndLongEnough) {
    struct Case {
        float dx, dy;
        int page;  // from page 3
    };
    // The sideways limit lies between 50, which stays, and 60, which turns. At (-60, 70) the
    // length is enough but the vertical part is larger, so page 3 stays.
    for (Case c : {Case{-40, 0, 3}, Case{-60, 30, 4}, Case{-60, 70, 3}, Case{60, 0, 2}, Case{50, 0, 3},
                   Case{0, -200, 3}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        help->currentPage = 3;
        // Setting the number alone does not go through the window's page turning. One step left
        // and one right pass 2 and come back to 3, so page 3 is really on screen whatever the last
        // case left.
        help->pageLeft();
        help->pageRight();
        swipe(c.dx, c.dy);
        EXPECT_EQ(shownPage(), c.page);
    }
}

TEST_F(Help, OpeningTheWindowShowsPageOneWhateverWasLeft) {
    help->pageLeft();
    help->pageLeft();
    help->showHelp();
    EXPECT_EQ(shownPage(), 1);
}

// Through the widget layer: a real finger on the window.
TEST(HelpSwipe, AQuickSwipeInOneMoveTurnsThePage) {
    support::Harness h;
    auto& canvas = h.scene().create("canvas");
    canvas.add<platform::Canvas>();
    auto& w = h.scene().create("helpObj", &canvas);
    auto& r = w.add<platform::Rect>();
    r.width = 720;
    r.height = 1280;
    auto& help = w.add<HelpWindow>();
    platform::GameObject** slots[] = {&help.page_01, &help.page_02, &help.page_03,
                                      &help.page_04, &help.page_05, &help.page_06};
    for (int i = 0; i < 6; ++i) *slots[i] = &h.scene().create("page_0" + std::to_string(i + 1), &w);
    h.step();
    auto p = platform::view::screenPositionOf(w);
    // The cases build on each other: page 1 goes to 2, back to 1, and the short swipe leaves it at
    // 1.
    struct Case {
        float dx;
        int page;
    } cases[] = {{-100, 2}, {100, 1}, {-40, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.dx);
        h.touchDown(p.x, p.y);
        h.step();
        h.touchMove(p.x + c.dx, p.y);  // the whole swipe in one move
        h.step();
        h.touchUp(p.x + c.dx, p.y);
        h.step();
        EXPECT_EQ(help.currentPage, c.page);
    }
}

}  // namespace
