// Button bindings (typed calls):
//   watchSpeed1, watchSpeed2, watchSpeed4 -> ReplayWatch::setSpeed 1, 2, 4
//   watchLeave                            -> ReplayWatch::leave
#include "scenes/TableWatch.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "scenes/Palette.h"
#include "scenes/UiKit.h"
#include "table/ReplayWatch.h"

namespace scenes {

using namespace platform;

namespace {

constexpr float kBarW = 720, kBarH = 120;
constexpr float kButtonH = 76;
// Over the table's HUD and end screens, under the popup and the screens between levels.
constexpr int kWatchOrder = 0;

// The name carries the width and the colour, so the 88 wide gold and plain pictures get different
// names. The width is cut to a whole number: 88.2 and 88.7 would share one.
PictureRef buttonPicture(float w, Color c) {
    return rounded("watch.button." + std::to_string(static_cast<int>(w)) + "." + std::to_string(packed(c)), w, kButtonH,
                   22, c);
}

}  // namespace

// The ReplayWatch on the bar and the buttons hold plain pointers to each other, so they must live
// equally long. A null pauseButton is accepted.
GameObject* buildTableWatch(Scene& scene, GameObject* pauseButton) {
    UiKit k{scene};
    auto& canvasObj = scene.create("watchCanvas");
    canvasObj.add<Canvas>().sortOrder = kWatchOrder;
    auto& bar = k.box(&canvasObj, "watchBar", 0, 0, kBarW, kBarH);
    bar.add<Image>().color = kBar;

    auto& watch = bar.add<ReplayWatch>();
    watch.chosen = {buttonPicture(88, kGoldFill), kInkDark};
    watch.normal = {buttonPicture(88, kControl), kInk};
    // Spans -348 to -58, 8 short of the first speed button. At y 20 and -20 the two 40 high labels
    // meet at the bar's middle.
    auto& whose = k.label(&bar, "watchWhose", -203, 20, 290, 40, 26, kInk, true, Align::Left);
    whose.get<Text>()->fit = true;  // a sixteen-letter name stays short of the buttons
    auto& score = k.label(&bar, "watchScore", -203, -20, 290, 40, 26, kGoldFill, false, Align::Left);
    score.get<Text>()->fit = true;
    watch.whoseText = &whose;
    watch.scoreText = &score;

    // The click handlers run after this function has returned, so they copy this pointer and the
    // speed.
    ReplayWatch* w = &watch;
    for (size_t i = 0; i < ReplayWatch::kSpeeds.size(); ++i) {
        const int times = ReplayWatch::kSpeeds[i];
        // Centres step by 96, the 88 width plus a gap of 8: -6, 90, 186. The third ends at 230, 10
        // before the leave button; a fourth would overlap it.
        auto& b = k.box(&bar, "watchSpeed" + std::to_string(times), -6 + static_cast<float>(i) * 96, 0, 88, kButtonH);
        b.add<Image>().picture = watch.normal.picture;
        auto& t = b.add<Text>();
        t.text = "\u00D7" + std::to_string(times);
        t.size = 32;
        t.bold = true;
        t.color = kInk;
        b.add<Button>().onClick = [w, times] { w->setSpeed(times); };
        // Same index as kSpeeds, so button and speed stay paired.
        watch.speedButtons[i] = &b;
    }
    auto& leave = k.box(&bar, "watchLeave", 294, 0, 108, kButtonH);
    leave.add<Image>().picture = buttonPicture(108, kControl);
    leave.add<Button>().onClick = [w] { w->leave(); };
    auto& leaveText = k.label(&leave, "leaveLabel", 0, 0, 96, kButtonH, 30, kInk, true);
    leaveText.get<Text>()->fit = true;
    watch.leaveButton = &leave;

    // Nobody pauses a game that only plays back.
    if (pauseButton) pauseButton->setActive(false);
    return &bar;
}

}  // namespace scenes
