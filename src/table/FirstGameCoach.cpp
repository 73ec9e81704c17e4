#include "table/FirstGameCoach.h"

#include <algorithm>
#include <cmath>

#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "platform/Easing.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "table/AimGuide.h"
#include "table/TableController.h"
#include "table/screens/MessagePopup.h"

using platform::Vec2;
using platform::Vec3;

namespace {
// The drag carries the ghost ball this far round the black ball.
constexpr float kDragTurn = 28;
// The ruler's demonstration pulls the grip this far right (world units).
constexpr float kRulerPull = 170;
// Where the side tap lands: left of the black ball's line, up the table.
constexpr Vec2 kTapOffset{-150, 170};

// 0..1 within [a, b] of x.
float within(float x, float a, float b) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); }
}  // namespace

void FirstGameCoach::start() {
    end();
    step = Step::Waiting;
}

void FirstGameCoach::end() {
    platform::show(finger, false);
    platform::show(press, false);
    platform::show(caption, false);
    step = Step::Done;
}

void FirstGameCoach::begin(Step s) {
    step = s;
    t = 0;
    size_t line = s == Step::Drag ? 0 : s == Step::Tap ? 1 : 2;
    if (captionText)
        if (auto text = captionText->get<platform::Text>()) {
            const auto& l = textTables::coachLines[line];
            text->text = GameRecord::get().settings.isLang == 1 ? l.russian : l.english;
        }
    if (s == Step::Drag && logic && logic->myCue && aimGuide) {
        dragCentre_ = logic->myCue->position().xy();
        dragFrom_ = aimGuide->contact.ghost;
        dragAngle_ = logic->myCue->angle();
    }
    platform::show(finger, true);
}

void FirstGameCoach::update() {
    if (step == Step::Done || !logic) return;
    auto& b = GameRecord::get();
    // A message stands where the caption goes: the lesson waits for it.
    auto message = popup ? popup->get<MessagePopup>() : nullptr;
    bool popupIn = popup && popup->activeInHierarchy() &&
                   ((message && message->isOn) || std::fabs(popup->localPosition().x) < 900);
    // The information panel slides in from x 1000 and out to -1000.
    if (infoPanel && infoPanel->activeInHierarchy() && std::fabs(infoPanel->localPosition().x) < 900) popupIn = true;
    if (step == Step::Waiting) {
        // A strike before the lesson began: the player needs no lesson.
        if (b.holds.onShoot) {
            end();
            return;
        }
        // Once the level is in play, its message gone, and the first shot still to come.
        if (b.holds.onPause || popupIn || !logic->myCue || !logic->myCue->activeInHierarchy()) return;
        if (!logic->firstGameEver) {
            end();
            return;
        }
        begin(Step::Drag);
    }
    // The first strike ends the lesson.
    if (b.holds.onShoot) {
        end();
        return;
    }
    platform::show(caption, !popupIn);
    if (b.holds.onPause || popupIn) return;
    t += platform::Engine::get().deltaTime();
    if (t >= kStepTime) {
        if (step == Step::Ruler) {
            end();
            return;
        }
        begin(step == Step::Drag ? Step::Tap : Step::Ruler);
    }
    place(t / kStepTime);
    platform::Engine::get().keepAwake();
}

// The finger at `share` (0..1) of the present gesture: it comes in, presses,
// does the gesture and lifts.
void FirstGameCoach::place(float share) {
    Vec2 at = gameObject->position().xy();
    bool pressing = false;
    switch (step) {
        case Step::Drag: {
            float k = platform::easing::outCubic(within(share, 0.2f, 0.75f));
            float a = (dragAngle_ + kDragTurn * k) * 0.017453293f;
            float r = platform::distance(dragFrom_, dragCentre_);
            at = dragCentre_ + Vec2{std::cos(a), std::sin(a)} * r;
            pressing = share > 0.12f && share < 0.8f;
            break;
        }
        case Step::Tap: {
            Vec2 c = logic->myCue ? logic->myCue->position().xy() : Vec2{};
            at = c + kTapOffset;
            at.x = std::clamp(at.x, -200.0f, -60.0f);
            at.y = std::clamp(at.y, -420.0f, 420.0f);
            pressing = (share > 0.3f && share < 0.42f) || (share > 0.6f && share < 0.72f);
            break;
        }
        case Step::Ruler: {
            Vec2 g = grip ? grip->position().xy() : Vec2{};
            float k = platform::easing::outCubic(within(share, 0.2f, 0.8f));
            at = g + Vec2{kRulerPull * k, 0};
            pressing = share > 0.12f && share < 0.85f;
            break;
        }
        default: break;
    }
    gameObject->setPosition(Vec3{at.x, at.y, 0});
    platform::show(press, pressing);
    // Pressing, the finger leans in a little.
    if (finger) finger->setLocalScale(pressing ? 0.94f : 1.0f);
}
