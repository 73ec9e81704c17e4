/*
 * Turns the current aim into a set of round-ended strokes, then moves or fades the table's panels
 * whose boxes come too near them. Each update builds the strokes once, from the aim guide and the
 * cue's position, and tests world-space boxes against them. A slider's holder changes height only
 * while nothing on it is in view; parts already showing can only fade. Start has to run before the
 * first update, because fading skips an object that has no opacity component. With no aim the
 * stroke set is empty, so faded parts return to full strength.
 */
#include "table/screens/AimClearance.h"

#include <algorithm>
#include <cmath>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/View.h"
#include "platform/Widgets.h"
#include "table/AimGuide.h"

using platform::Vec2;

namespace {

// The zero in each max drops an axis on which the point lies between the edges, so a point inside
// the box gives 0. For a box from (0,0) to (10,10), the point (13,14) gives sqrt(9 + 16) = 5.
float pointBox(Vec2 p, Vec2 lo, Vec2 hi) {
    float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    return std::sqrt(dx * dx + dy * dy);
}

float pointSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    float len2 = platform::dot(d, d);
    // A segment of no length would divide by zero; t stays 0 and the result is the distance to a.
    // Circles depend on this, since both their ends are the same point.
    float t = len2 > 0 ? std::clamp(platform::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
    return platform::distance(p, a + d * t);
}

// Whether the segment crosses the box (clipped against its slabs).
bool segmentCrosses(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    float t0 = 0, t1 = 1;
    Vec2 d = b - a;
    auto slab = [&](float p, float dp, float l, float h) {
        // A segment parallel to the slab lies within it for its whole length or not at all, so it
        // leaves t0 and t1 alone.
        if (std::fabs(dp) < 1e-9f) return p >= l && p <= h;
        float u = (l - p) / dp, v = (h - p) / dp;
        if (u > v) std::swap(u, v);
        // Both slab calls narrow the same t0 and t1. From (0,0) to (10,10) against the box (4,6)
        // to (5,9), x leaves 0.4 to 0.5 and y raises t0 to 0.6, past t1, so the segment misses.
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        return t0 <= t1;
    };
    return slab(a.x, d.x, lo.x, hi.x) && slab(a.y, d.y, lo.y, hi.y);
}

float segmentBox(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    if (segmentCrosses(a, b, lo, hi)) return 0;
    // With a crossing ruled out, the shortest gap touches an end of the segment or a corner of the
    // box, so these six distances are enough.
    float best = std::min(pointBox(a, lo, hi), pointBox(b, lo, hi));
    const Vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (Vec2 c : corners) best = std::min(best, pointSegment(c, a, b));
    return best;
}

}  // namespace

void AimKeepOut::add(Vec2 a, Vec2 b, float radius) {
    // Once the array is full, further strokes are ignored; those added first stay.
    if (count >= static_cast<int>(strokes.size())) return;
    strokes[static_cast<size_t>(count++)] = {a, b, radius};
}

bool AimKeepOut::meets(Vec2 lo, Vec2 hi) const {
    for (int i = 0; i < count; ++i) {
        const Stroke& s = strokes[static_cast<size_t>(i)];
        // The comparison is strict: a box that just touches a stroke's edge still counts as clear.
        if (segmentBox(s.a, s.b, lo, hi) < s.radius) return true;
    }
    return false;
}

AimKeepOut aimKeepOut(Vec2 cueBall, const AimContact& contact, const ShotForecastResult& forecast,
                      const std::array<Vec2, 7>& pockets, float ballRadius) {
    AimKeepOut k;
    const float ball = ballRadius + AimClearance::kMargin;
    const float line = 6 + AimClearance::kMargin;
    k.add(cueBall, cueBall, ball);
    k.add(cueBall, contact.ghost, line);
    k.add(contact.ghost, contact.ghost, ball);
    if (contact.ball >= 1) k.add(contact.ghost, contact.objectEnd, line);
    if (contact.ball >= 1 && forecast.blackAfter.valid()) k.add(forecast.blackAfter.from, forecast.blackAfter.to, line);
    auto pocket = [&](int n) {
        // Pocket numbers run from 1 to 6; anything else, such as the 0 of a search that found
        // nothing, adds no stroke.
        if (n >= 1 && n <= 6) {
            Vec2 p = pockets[static_cast<size_t>(n)];
            k.add(p, p, AimClearance::kPocketRadius + AimClearance::kMargin);
        }
    };
    if (contact.ball >= 1 && forecast.object.end == ShotLine::End::Pocket) pocket(forecast.object.pocket);
    if (forecast.black.end == ShotLine::End::Pocket) pocket(forecast.black.pocket);
    if (contact.ball >= 1 && forecast.object.end != ShotLine::End::Pocket) {
        // A line that stops short still points at a pocket it nearly reaches.
        int nearest = 0;
        // The starting value is the cut-off: with a ball radius of 10 it is 2 * 30 + 4 * 10 = 100,
        // and a pocket 100 or more from the line's end is not kept clear.
        float best = 2 * AimClearance::kPocketRadius + 4 * ballRadius;
        for (int n = 1; n <= 6; ++n) {
            float d = platform::distance(pockets[static_cast<size_t>(n)], contact.objectEnd);
            if (d < best) best = d, nearest = n;
        }
        pocket(nearest);
    }
    return k;
}

int freePlace(const AimKeepOut& aim, float x, const std::vector<float>& ys, Vec2 half, int current) {
    if (ys.empty()) return 0;
    current = std::clamp(current, 0, static_cast<int>(ys.size()) - 1);
    auto free = [&](int i) {
        float y = ys[static_cast<size_t>(i)];
        return !aim.meets({x - half.x, y - half.y}, {x + half.x, y + half.y});
    };
    // The current place is tried before the others, so a panel does not switch back to an earlier
    // place merely because that one has become free.
    if (free(current)) return current;
    for (int i = 0; i < static_cast<int>(ys.size()); ++i)
        if (free(i)) return i;
    return current;
}

// Searches the whole subtree, because a panel's text may sit on a child and the panel still needs
// the milder fade.
static bool drawsText(const platform::GameObject& o) {
    if (o.get<platform::Text>()) return true;
    for (auto kid : o.children())
        if (drawsText(*kid)) return true;
    return false;
}

// ---- The component ----------------------------------------------------------

void AimClearance::start() {
    for (auto o : faders)
        if (o && !o->get<platform::Opacity>()) o->add<platform::Opacity>();
    for (auto& s : sliders)
        if (s.holder)
            for (auto part : s.holder->children())
                if (part->get<platform::Rect>() && !part->get<platform::Opacity>()) part->add<platform::Opacity>();
    replace();
}

bool AimClearance::aiming() const {
    auto& b = GameRecord::get();
    return guide && myCue && myCue->activeInHierarchy() && !b.holds.onShoot && !b.holds.onPause;
}

AimKeepOut AimClearance::keepOut() const {
    if (!guide || !myCue) return {};
    std::array<Vec2, 7> pockets{};
    for (int n = 1; n <= 6; ++n)
        if (auto h = guide->holes[static_cast<size_t>(n)]) pockets[static_cast<size_t>(n)] = h->position().xy();
    AimKeepOut k = aimKeepOut(myCue->position().xy(), guide->contact, guide->forecast, pockets, guide->ballRadius);
    // The grab handle where no ghost ball is drawn, and a scratch after the contact with its mark.
    if (guide->handleShown()) k.add(guide->handleAt(), guide->handleAt(), guide->ballRadius + kMargin);
    // Zero means no scratch, so slot 0 of the pockets is never read here.
    if (int s = guide->scratchPocket()) {
        Vec2 p = pockets[static_cast<size_t>(s)];
        k.add(p, p, kPocketRadius + AimGuide::kScratchMarkGap + kMargin);
    }
    return k;
}

// The world box an object covers: a canvas part through the camera, a world part as it stands.
bool AimClearance::boxOf(const platform::GameObject& o, Vec2& lo, Vec2& hi) const {
    auto r = o.get<platform::Rect>();
    // On false, lo and hi are left untouched, so callers must test the result before using them.
    if (!r || !o.activeInHierarchy()) return false;
    Vec2 c = o.position().xy();
    Vec2 half{r->width * 0.5f, r->height * 0.5f};
    if (platform::view::canvasOf(o)) {
        Vec2 a = platform::view::canvasToWorld(c - half), b = platform::view::canvasToWorld(c + half);
        lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
        hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
    } else {
        lo = c - half;
        hi = c + half;
    }
    return true;
}

platform::GameObject* AimClearance::spotOf(const Slider& s) {
    for (auto o : s.spots)
        if (o && o->activeInHierarchy()) return o;
    return nullptr;
}

void AimClearance::placeHolder(Slider& s) {
    if (!s.holder) return;
    float y;
    if (auto spot = spotOf(s)) {
        // The spot's height is a world position while the holder is set by local position, so the
        // parent's height is taken off.
        y = spot->position().y - (s.holder->parent() ? s.holder->parent()->position().y : 0.0f);
    } else {
        if (s.places.empty()) return;
        s.place = std::clamp(s.place, 0, static_cast<int>(s.places.size()) - 1);
        y = platform::view::worldToCanvas(Vec2{0, s.places[static_cast<size_t>(s.place)]}).y;
    }
    platform::Vec3 p = s.holder->localPosition();
    if (p.y != y) s.holder->setLocalPosition(platform::Vec3{p.x, y, p.z});
}

void AimClearance::replace() {
    for (auto& s : sliders) placeHolder(s);
}

void AimClearance::fade(platform::GameObject* o, bool over, float dt) {
    if (!o) return;
    auto op = o->get<platform::Opacity>();
    if (!op) return;
    float target = over ? (drawsText(*o) ? kTextFaded : kFaded) : 1.0f;
    if (op->value == target) return;
    // The step is scaled so that a fade from 1 to 0.3 takes 0.2 seconds: a frame of 0.05 s moves
    // the value by 0.175. The clamp below lands exactly on the target, which lets the equality
    // test above end the fade.
    float step = dt > 0 ? dt / kFadeSeconds * (1 - kFaded) : 0.0f;
    op->value = op->value > target ? std::max(target, op->value - step) : std::min(target, op->value + step);
    platform::Engine::get().keepAwake();
}

void AimClearance::update() {
    auto& engine = platform::Engine::get();
    double now = engine.unscaledTime();
    // The first update has no earlier reading and gets a zero step, so nothing fades on that
    // frame.
    float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTime_));
    lastTime_ = now;

    bool aim = aiming();
    AimKeepOut k = aim ? keepOut() : AimKeepOut{};
    Vec2 lo, hi;
    Vec2 canvasHalf = platform::view::canvasHalfExtent();
    for (auto& s : sliders) {
        if (!s.panel || !s.holder) continue;
        // Whatever rides on the holder (the panel, a caption that shares its
        // place) pins it while in view: a part being read never jumps.
        auto inView = [&](const platform::GameObject& o) {
            auto r = o.get<platform::Rect>();
            return r && o.activeSelf() && std::fabs(o.localPosition().x) <= canvasHalf.x + r->width * 0.5f;
        };
        bool pinned = false;
        // One part in view is enough to pin the holder, since moving it would carry all its
        // children along.
        for (auto part : s.holder->children()) pinned = pinned || inView(*part);
        bool onSpot = spotOf(s) != nullptr;
        auto r = s.panel->get<platform::Rect>();
        if (!pinned && (onSpot || !aim)) {
            // An end screen's spot, or with no aim to keep clear the scene's own place.
            if (!onSpot) s.place = 0;
            placeHolder(s);
        } else if (!pinned && r) {
            // Where the panel will stand once in: the holder's x, at the candidate heights.
            Vec2 a = platform::view::canvasToWorld(Vec2{s.holder->position().x - r->width * 0.5f, 0});
            Vec2 b = platform::view::canvasToWorld(Vec2{s.holder->position().x + r->width * 0.5f, r->height});
            Vec2 zero = platform::view::canvasToWorld(Vec2{0, 0});
            // Subtracting the mapped origin removes any offset of the canvas in the world and
            // leaves only the panel's scaled height.
            Vec2 half{std::fabs(b.x - a.x) * 0.5f, std::fabs(b.y - zero.y) * 0.5f};
            s.place = freePlace(k, (a.x + b.x) * 0.5f, s.places, half, s.place);
            placeHolder(s);
        }
        // Runs for pinned and unpinned holders alike, so a part that leaves the view or the aim is
        // brought back to full strength. The box is worked out before the overlap test that reads
        // it.
        for (auto part : s.holder->children())
            fade(part, s.fades && aim && !onSpot && inView(*part) && boxOf(*part, lo, hi) && k.meets(lo, hi), dt);
    }
    for (auto o : faders) {
        if (!o) continue;
        bool over = aim && boxOf(*o, lo, hi) && k.meets(lo, hi);
        fade(o, over, dt);
    }
}
