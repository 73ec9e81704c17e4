#include "table/FirstGameCoach.h"

#include <algorithm>
#include <cmath>

#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "game/WatchedGame.h"
#include "platform/Easing.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/AimGuide.h"
#include "table/PowerRuler.h"
#include "table/TableController.h"
#include "table/TouchAiming.h"
#include "table/screens/MessagePopup.h"

using platform::Key;
using platform::Vec2;
using platform::Vec3;

namespace {
// The drag carries the ghost ball this far each way round the black ball.
constexpr float kDragTurn = 14;
// The ruler's demonstration pulls the grip this many window pixels right.
constexpr float kRulerPull = 150;
// Where the side tap lands: left of the black ball's line, up the table.
constexpr Vec2 kTapOffset{-150, 170};
constexpr float kDegToRad = 0.017453293f;
// How far behind the black ball the cue's stick reaches, drawn back.
constexpr float kStickReach = 480;

// 0..1 within [a, b] of x.
float within(float x, float a, float b) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); }

size_t indexOf(FirstGameCoach::Step s) {
    return s == FirstGameCoach::Step::Drag ? 0 : s == FirstGameCoach::Step::Tap ? 1 : 2;
}
constexpr FirstGameCoach::Step kSteps[] = {FirstGameCoach::Step::Drag, FirstGameCoach::Step::Tap,
                                           FirstGameCoach::Step::Ruler};

bool playerActs() {
    auto& in = platform::Engine::get().input;
    auto& b = GameRecord::get();
    return in.touchCount() > 0 || in.key(Key::Left) || in.key(Key::Right) || in.key(Key::Up) ||
           in.key(Key::Down) || in.keyDown(Key::Space) || in.keyDown(Key::Escape) || b.holds.onShoot ||
           b.holds.onPause || b.holds.onPower;
}
}  // namespace

void FirstGameCoach::start() {
    end();
    step = Step::Waiting;
    made = {};
    shown = {};
}

void FirstGameCoach::stopDemo(bool restore) {
    if (demo_) {
        // Someone else turned the cue (a replay, the built-in player): their aim stands.
        bool turnedElsewhere = logic && logic->myCue && logic->myCue->angle() != shownAngle_;
        if (restore && !turnedElsewhere && logic && logic->myCue) logic->myCue->setAngle(playerAngle_);
        if (rulerLook) rulerLook->showDemo(-1);
        demo_ = false;
        if (aimGuide) aimGuide->update();
    }
    platform::show(finger, false);
    platform::show(press, false);
}

void FirstGameCoach::end() {
    stopDemo(!GameRecord::get().holds.onShoot);
    platform::show(caption, false);
    step = Step::Done;
}

void FirstGameCoach::handBack(bool strike) {
    if (!demo_) return;
    bool elsewhere = logic && logic->myCue && logic->myCue->angle() != shownAngle_;
    if (strike || elsewhere || playerActs()) rest();
}

void FirstGameCoach::rest() {
    stopDemo(true);
    step = Step::Resting;
    t = 0;
}

void FirstGameCoach::turnCue(float angle) {
    if (!logic || !logic->myCue) return;
    shownAngle_ = angle;
    logic->myCue->setAngle(angle);
    // Drawn this frame: the ghost ball goes with the finger.
    if (aimGuide) aimGuide->update();
}

void FirstGameCoach::begin(Step s) {
    step = s;
    t = 0;
    ++shown[indexOf(s)];
    if (captionText)
        if (auto text = captionText->get<platform::Text>()) {
            const auto& l = textTables::coachLines[indexOf(s)];
            text->text = GameRecord::get().settings.isLang == 1 ? l.russian : l.english;
        }
    if (logic && logic->myCue) {
        playerAngle_ = shownAngle_ = logic->myCue->angle();
        demo_ = true;
        if (clearance) playerAim_ = clearance->keepOut();
    }
    if (s == Step::Drag && logic && logic->myCue && aimGuide) {
        dragCentre_ = logic->myCue->position().xy();
        // The finger takes hold of the ghost ball, or of the handle where none is drawn.
        dragBehind_ = !aimGuide->ghostShown() && aimGuide->handleShown() && aimGuide->handleBehind();
        Vec2 hold = aimGuide->ghostShown() ? aimGuide->contact.ghost
                    : aimGuide->handleShown() ? aimGuide->handleAt()
                                              : dragCentre_ + logic->myCue->right() * AimGuide::kHandleReach;
        dragReach_ = std::max(platform::distance(hold, dragCentre_), aimGuide->ballRadius * 2);
        // Where the swing will take the aim, so the caption need not jump out of its way.
        for (size_t i = 0; i < swingAim_.size(); ++i) {
            logic->myCue->setAngle(playerAngle_ + (i ? -kDragTurn : kDragTurn));
            aimGuide->update();
            swingAim_[i] = clearance ? clearance->keepOut() : AimKeepOut{};
        }
        logic->myCue->setAngle(playerAngle_);
        aimGuide->update();
    } else {
        swingAim_ = {};
    }
    platform::show(finger, true);
}

// What the player did this frame: each gesture made is not shown again.
void FirstGameCoach::watchPlayer() {
    if (!touch) return;
    auto& in = platform::Engine::get().input;
    if (touch->ghostDrag) made[0] = true;
    if (touch->ownPower) made[2] = true;
    if (in.touchCount() == 1 && in.touch(0).phase == platform::TouchPhase::Began && !touch->ghostDrag &&
        !GameRecord::get().holds.onPower && touch->hit.object &&
        (touch->hit.object->name == "turnLeft" || touch->hit.object->name == "turnRight"))
        made[1] = true;
}

void FirstGameCoach::update() {
    if (step == Step::Done || !logic) return;
    auto& b = GameRecord::get();
    auto& engine = platform::Engine::get();
    // A watched game of the world top is no lesson.
    if (watchedGame::watching()) {
        end();
        return;
    }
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
        step = Step::Resting;
        t = kRepeatAfter;  // the first one at once
    }
    // The first strike ends the lesson.
    if (b.holds.onShoot) {
        end();
        return;
    }
    watchPlayer();
    bool fingerDown = engine.input.touchCount() > 0;
    if (demo_ && playerActs()) rest();
    if (b.holds.onPause || popupIn) {
        placeCaption(false);
        return;
    }
    float dt = engine.deltaTime();
    if (step == Step::Resting) {
        // Next, the first gesture after the last shown that the player has not made.
        Step next = Step::Done;
        for (Step s : kSteps)
            if (!made[indexOf(s)] && (next == Step::Done || shown[indexOf(s)] < shown[indexOf(next)])) next = s;
        if (next == Step::Done) {
            end();
            return;
        }
        t = fingerDown ? 0 : t + dt;
        placeCaption(false);
        if (t < kRepeatAfter) {
            // Waits on the game clock, and a resting game would stop it.
            engine.keepAwake();
            return;
        }
        begin(next);
    } else {
        t += dt;
    }
    if (t >= kStepTime) {
        // Done with this one: the next not yet made follows at once the first time round.
        rest();
        bool resting = true;
        for (Step s : kSteps)
            if (!made[indexOf(s)] && shown[indexOf(s)] == 0) {
                begin(s);
                resting = false;
                break;
            }
        if (resting) {
            placeCaption(false);
            engine.keepAwake();
            return;
        }
    }
    place(t / kStepTime);
    placeCaption(!fingerDown);
    engine.keepAwake();
}

// The finger at `share` (0..1) of the present gesture: it comes in, presses,
// does the gesture with the real thing and lifts.
void FirstGameCoach::place(float share) {
    Vec2 at = gameObject->position().xy();
    bool pressing = false;
    switch (step) {
        case Step::Drag: {
            // To one side, to the other and back over the ghost ball's first
            // place: the struck line swings, and the aim ends where the player had it.
            float k = std::sin(6.2831853f * within(share, 0.2f, 0.8f));
            float a = playerAngle_ + kDragTurn * k;
            turnCue(a);
            Vec2 dir{std::cos(a * kDegToRad), std::sin(a * kDegToRad)};
            at = dragCentre_ + dir * (dragBehind_ ? -dragReach_ : dragReach_);
            pressing = share > 0.12f && share < 0.86f;
            break;
        }
        case Step::Tap: {
            Vec2 c = logic->myCue ? logic->myCue->position().xy() : Vec2{};
            at = c + kTapOffset;
            at.x = std::clamp(at.x, -200.0f, -60.0f);
            at.y = std::clamp(at.y, -420.0f, 420.0f);
            // Each tap on the left side turns the cue a step, as a real one does.
            bool first = share > 0.3f && share < 0.42f, second = share > 0.6f && share < 0.72f;
            pressing = first || second;
            int taps = (share > 0.3f) + (share > 0.6f);
            turnCue(share < 0.9f ? playerAngle_ + static_cast<float>(taps) * logic->deltaAngsmall : playerAngle_);
            break;
        }
        case Step::Ruler: {
            Vec2 g = grip ? grip->position().xy() : Vec2{};
            float k = platform::easing::outCubic(within(share, 0.2f, 0.7f));
            pressing = share > 0.12f && share < 0.85f;
            float px = pressing ? kRulerPull * k : 0;
            // The knob under the finger; a lift springs it back (a demonstration strikes nothing).
            float ppu = rulerLook ? rulerLook->pixelsPerUnit() : 1;
            at = g + Vec2{px / ppu, 0};
            if (rulerLook) rulerLook->showDemo(pressing ? px : -1);
            break;
        }
        default: break;
    }
    gameObject->setPosition(Vec3{at.x, at.y, 0});
    platform::show(press, pressing);
    // Pressing, the finger leans in a little.
    if (finger) finger->setLocalScale(pressing ? 0.94f : 1.0f);
}

bool FirstGameCoach::captionFree(float worldY, std::initializer_list<const AimKeepOut*> aims) const {
    auto r = caption ? caption->get<platform::Rect>() : nullptr;
    if (!r || !captionHolder) return true;
    float cx = captionHolder->position().x;
    float cy = platform::view::worldToCanvas(Vec2{0, worldY}).y;
    Vec2 p = platform::view::canvasToWorld(Vec2{cx - r->width * 0.5f, cy - r->height * 0.5f});
    Vec2 q = platform::view::canvasToWorld(Vec2{cx + r->width * 0.5f, cy + r->height * 0.5f});
    Vec2 lo{std::min(p.x, q.x), std::min(p.y, q.y)}, hi{std::max(p.x, q.x), std::max(p.y, q.y)};
    for (auto a : aims)
        if (a->meets(lo, hi)) return false;
    return true;
}

// The caption where the aim (the player's and the demonstration's as it
// stands) is free of it, the current place while it is free; none free, hidden.
void FirstGameCoach::placeCaption(bool wanted) {
    if (!caption) return;
    if (!wanted || !captionHolder || captionPlaces.empty()) {
        platform::show(caption, wanted);
        return;
    }
    AimKeepOut now = clearance ? clearance->keepOut() : AimKeepOut{};
    AimKeepOut player = demo_ ? playerAim_ : now;
    // The pull's draw-back shows on the stick behind the black ball: that too stays in view.
    AimKeepOut stick;
    if (step == Step::Ruler && logic && logic->myCue) {
        Vec2 at = logic->myCue->position().xy();
        stick.add(at, at - logic->myCue->right() * kStickReach, AimClearance::kMargin + 6);
    }
    auto freeAt = [&](int i) {
        return captionFree(captionPlaces[static_cast<size_t>(i)], {&now, &player, &stick, &swingAim_[0], &swingAim_[1]});
    };
    int n = static_cast<int>(captionPlaces.size());
    captionPlace = std::clamp(captionPlace, 0, n - 1);
    int free = -1;
    if (freeAt(captionPlace)) free = captionPlace;
    for (int i = 0; free < 0 && i < n; ++i)
        if (freeAt(i)) free = i;
    platform::show(caption, free >= 0);
    if (free < 0) return;
    captionPlace = free;
    float y = platform::view::worldToCanvas(Vec2{0, captionPlaces[static_cast<size_t>(free)]}).y;
    Vec3 p = captionHolder->localPosition();
    if (p.y != y) captionHolder->setLocalPosition(Vec3{p.x, y, p.z});
}
