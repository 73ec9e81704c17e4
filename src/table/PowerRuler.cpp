/*
 * Turns the power a release would strike with into the ruler's picture and the cue's draw-back.
 * Each frame update takes that power from the touch part, or from a demonstration while no finger
 * holds the grip, and passes it to show, which moves knob, fill, number and stick together. Update
 * also watches the count of weak releases and the cue vanishing during a shot, and times the note
 * or the stroke that follows.
 */
#include "table/PowerRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "table/Strike.h"
#include "table/TouchAiming.h"

using platform::Color;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kTrackH = 30, kKnobW = 64;

// Green for a soft touch through yellow to red for the break.
Color powerColor(float share) {
    // Two straight blends meet at half power in the same yellow (235, 200, 60), so the colour
    // never jumps there. A share of 0.25 gives (148, 195, 75); the clamp keeps powers beyond
    // kFullPower at full red.
    share = std::clamp(share, 0.0f, 1.0f);
    auto mix = [](float a, float b, float t) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
    if (share < 0.5f) return {mix(60, 235, share * 2), mix(190, 200, share * 2), mix(90, 60, share * 2), 255};
    return {mix(235, 225, (share - 0.5f) * 2), mix(200, 55, (share - 0.5f) * 2), mix(60, 45, (share - 0.5f) * 2), 255};
}

void setLocalX(platform::GameObject* o, float x) {
    if (!o) return;
    Vec3 p = o->localPosition();
    if (p.x != x) o->setLocalPosition(Vec3{x, p.y, p.z});
}
}  // namespace

void PowerRuler::arrange(float restX, float endX, float pixelsPerUnit) {
    restX_ = restX;
    // Leaves at least a knob's width of track, so the knob's limit in show cannot fall left of its
    // rest. With restX 100 and endX 120 the end becomes 164 and the track spans 68 to 164.
    endX_ = std::max(endX, restX + kKnobW);
    ppu_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    if (track) {
        float left = restX_ - kKnobW * 0.5f;
        setLocalX(track, (left + endX_) * 0.5f);
        if (auto r = track->get<platform::Rect>()) *r = {endX_ - left, kTrackH};
    }
    shownPower = -1;  // redraw
    show(touch ? touch->comingPower() : 0);
}

void PowerRuler::start() {
    // Read before show runs, because show moves the stick and measures its draw-back from this x.
    if (cueStick) stickRestX = cueStick->localPosition().x;
    if (strokeStick) strokeStick->setActive(false);
    if (tooSoft) tooSoft->setActive(false);
    if (touch) softSeen_ = touch->softReleases;
    show(0);
}

void PowerRuler::show(float power) {
    auto& b = GameRecord::get();
    // The knob stays under the finger: the carrier runs strike::kRulerPerFinger times the
    // finger's travel in pixels, ahead of where it started the gesture.
    float travel = 0;
    if (touch && touch->ruler && b.holds.onPower && touch->ownPower)
        travel = std::max(0.0f, (touch->ruler->position().x - touch->moveCue) / strike::kRulerPerFinger) / ppu_;
    else if (demoPixels_ >= 0)
        travel = demoPixels_ / ppu_;
    float knobX = std::min(restX_ + travel, endX_ - kKnobW * 0.5f);
    setLocalX(knob, knobX);
    // The fill's left edge stays put while its centre moves by half its width: rest 100 and knob
    // 150 give a fill from 68 to 150, centred on 109.
    float left = restX_ - kKnobW * 0.5f;
    if (fill) {
        float w = std::max(0.0f, knobX - left);
        setLocalX(fill, left + w * 0.5f);
        if (auto r = fill->get<platform::Rect>(); r && r->width != w) r->width = w;
        if (auto s = fill->get<platform::Sprite>()) s->color = powerColor(power / kFullPower);
        fill->setActive(w > 1);
    }
    if (number) {
        setLocalX(number, knobX);
        number->setActive(power > 0);
        if (power != shownPower)
            if (auto t = number->get<platform::Text>()) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(power));
                t->text = buf;
            }
    }
    shownPower = power;

    // A power of 5 draws the stick back 35 units; from 10 on it stays at 70.
    float back = std::min(kMaxDrawBack, power * kDrawBack);
    drawBack_ = back;
    setLocalX(cueStick, stickRestX - back);
}

void PowerRuler::showDemo(float fingerPixels) {
    demoPixels_ = fingerPixels;
    float width = touch ? touch->scW : 0;
    // A negative pull gives power 0, and so does an unknown window width, which leaves nothing to
    // scale by.
    demoPower_ = fingerPixels >= 0 && width > 0 ? strike::powerOf(strike::rulerTravel(fingerPixels), width) : 0;
    show(demoPower_);
}

void PowerRuler::update() {
    auto& b = GameRecord::get();
    float power = touch ? touch->comingPower() : 0;
    // A finger on the grip wins over the demonstration.
    if (demoPixels_ >= 0 && !(touch && b.holds.onPower)) power = demoPower_;
    // Also the frame after a hold ends: a pull too weak to strike has moved the knob
    // without changing the power, and it must spring back.
    bool held = touch && b.holds.onPower;
    if (power != shownPower || held || wasHeld_) show(power);
    wasHeld_ = held;

    if (touch && touch->softReleases != softSeen_) {
        softSeen_ = touch->softReleases;
        tooSoftLeft_ = kTooSoftTime;
        if (tooSoft) {
            // Beside the grip's rest, where the eye already is; left-aligned with the grip.
            auto r = tooSoft->get<platform::Rect>();
            float w = r ? r->width : 0;
            setLocalX(tooSoft, restX_ - kKnobW * 0.5f + w * 0.5f);
            const auto& note = textTables::tooSoftNote;
            platform::setText(tooSoft, b.settings.isLang == 0 ? note.english : note.russian);
            tooSoft->setActive(true);
        }
    }
    if (tooSoftLeft_ > 0) {
        tooSoftLeft_ -= platform::Engine::get().deltaTime();
        // A new pull or the strike takes its place.
        if (tooSoftLeft_ <= 0 || b.holds.onPower) {
            tooSoftLeft_ = 0;
            if (tooSoft) tooSoft->setActive(false);
        }
    }

    // A strike hides the cue: let a copy of the stick stroke into the ball.
    bool cueShown = myCue && myCue->activeSelf();
    // Fires only in the frame the cue vanishes, and only during a shot; a cue hidden for another
    // reason starts no stroke.
    if (cueWasShown_ && !cueShown && b.holds.onShoot && cueStick && strokeStick) {
        Vec2 dir = myCue->right();
        strokeDir_ = dir;
        // Taken before the stick is put back to rest below, so the copy starts where the stick
        // stood.
        strokeFrom_ = cueStick->position().xy();
        strokeLength_ = std::max(12.0f, drawBack_ + 6);
        strokeStick->setAngle(myCue->angle());
        strokeStick->setPosition(Vec3{strokeFrom_.x, strokeFrom_.y, 0});
        strokeStick->setActive(true);
        stroke_ = 0;
        drawBack_ = 0;
        setLocalX(cueStick, stickRestX);
    }
    cueWasShown_ = cueShown;
    if (stroke_ >= 0 && strokeStick) {
        stroke_ += platform::Engine::get().deltaTime();
        float t = std::min(1.0f, stroke_ / kStrokeTime);
        Vec2 p = strokeFrom_ + strokeDir_ * (strokeLength_ * t);
        strokeStick->setPosition(Vec3{p.x, p.y, 0});
        // The copy arrives after 0.08 s and stays at its end until 0.2 s have passed; the negative
        // time then marks no stroke.
        if (t >= 1 && stroke_ > kStrokeTime + 0.12f) {
            strokeStick->setActive(false);
            stroke_ = -1;
        }
    }
}
