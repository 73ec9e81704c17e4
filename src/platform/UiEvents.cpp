/*
 * Turns touches into button clicks and drag hooks. When a finger goes down, a hit test and a walk
 * up the parents find its button and its drag target, and a Press record keeps both. Later phases
 * of that finger work from the record, not from a new hit test, until it lifts or is cancelled.
 * install() empties the records and adds dispatch() to the engine's afterInput hooks.
 */
#include "platform/UiEvents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"

namespace platform::ui {
namespace {
constexpr float kDragThreshold = 10;  // pixels before a press becomes a drag

// What one finger went down on. The record lasts over several frames, so the weak tokens are
// checked before the raw pointers are used.
struct Press {
    int finger = -1;
    std::weak_ptr<char> buttonAlive, dragAlive;
    GameObject* button = nullptr;
    GameObject* dragTarget = nullptr;
    Vec2 start;
    bool dragging = false;
};
std::vector<Press>& presses() {
    static std::vector<Press> p;
    return p;
}

bool hasDrag(const GameObject& o) {
    for (auto& s : o.slots())
        if (s.beginDrag || s.drag || s.endDrag) return true;
    return false;
}

// The edges follow from pivot and world scale, and abs() keeps a mirrored element touchable. A
// width of 100 at x = 0 with pivot 0.5 covers -50 to 50, edges included.
bool contains(const GameObject& o, Vec2 screen) {
    auto r = o.get<Rect>();
    if (!r) return false;
    Vec2 c = view::screenToCanvas(screen);
    Vec2 p = o.position().xy();
    Vec2 s = o.worldScale();
    float w = std::abs(r->width * s.x), h = std::abs(r->height * s.y);
    float left = p.x - w * r->pivotX, bottom = p.y - h * r->pivotY;
    return c.x >= left && c.x <= left + w && c.y >= bottom && c.y <= bottom + h;
}

template <class Pred>
GameObject* upFrom(GameObject* o, Pred pred) {
    for (; o; o = o->parent())
        if (pred(*o)) return o;
    return nullptr;
}

void sendDrag(GameObject* o, int which, Vec2 pos) {
    // Goes by index and reads the slots afresh each round, because a hook that adds a component
    // may move the vector.
    for (size_t i = 0; i < o->slots().size(); ++i) {
        auto& s = o->slots()[i];
        auto fn = which == 0 ? s.beginDrag : which == 1 ? s.drag : s.endDrag;
        if (fn) fn(s.ptr, pos);
    }
}
}  // namespace

GameObject* hitTest(Scene& scene, float x, float y) {
    // Canvases from the top down; inside one, later objects lie on top.
    std::vector<GameObject*> canvases;
    for (auto& o : scene.objects())
        if (o->get<Canvas>() && view::visible(*o)) canvases.push_back(o.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](GameObject* a, GameObject* b) { return a->get<Canvas>()->sortOrder > b->get<Canvas>()->sortOrder; });
    auto& objs = scene.objects();
    for (auto canvas : canvases) {
        for (size_t i = objs.size(); i-- > 0;) {
            GameObject* o = objs[i].get();
            if (!o->get<Rect>() || !(o->get<Button>() || hasDrag(*o))) continue;
            // An element is tested only in the turn of its nearest canvas, so one under a nested
            // canvas takes that canvas's place in the order.
            if (view::canvasOf(*o) != canvas || !o->activeInHierarchy()) continue;
            if (contains(*o, {x, y})) return o;
        }
    }
    return nullptr;
}

void dispatch(Scene& scene) {
    auto& input = Engine::get().input;
    auto& list = presses();
    for (auto& t : input.touches()) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Press& p) { return p.finger == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            if (it != list.end()) list.erase(it);
            Press p;
            p.finger = t.fingerId;
            p.start = t.position;
            GameObject* hit = hitTest(scene, t.position.x, t.position.y);
            // The two searches are separate: a button inside a draggable panel records both, and
            // the finger's travel decides between click and drag.
            p.button = upFrom(hit, [](GameObject& o) { return o.get<Button>() != nullptr; });
            p.dragTarget = upFrom(hit, [](GameObject& o) { return hasDrag(o); });
            if (p.button) p.buttonAlive = p.button->aliveToken();
            if (p.dragTarget) p.dragAlive = p.dragTarget->aliveToken();
            list.push_back(p);
            continue;
        }
        // A finger that was already down when install() cleared the list has no record and is
        // ignored until it goes down again.
        if (it == list.end()) continue;
        Press& p = *it;
        bool dragAlive = p.dragTarget && !p.dragAlive.expired();
        if (t.phase == TouchPhase::Moved && dragAlive) {
            // Measured in a straight line from the start: a move of (6, 8) pixels is exactly 10
            // and begins the drag. The first drag hook follows in the same pass.
            if (!p.dragging && distance(t.position, p.start) >= kDragThreshold) {
                p.dragging = true;
                // A drag is measured from where the finger went down, not from
                // where it passed the threshold: a quick swipe keeps its length.
                sendDrag(p.dragTarget, 0, p.start);
            }
            if (p.dragging) sendDrag(p.dragTarget, 1, t.position);
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Erasing invalidates p, so the press is copied first.
            Press done = p;
            list.erase(it);
            if (done.dragging && dragAlive) sendDrag(done.dragTarget, 2, t.position);
            // A drag rules out a click. Without a live drag target the finger may wander any
            // distance and still click, provided it lifts over the button.
            if (t.phase == TouchPhase::Ended && !done.dragging && done.button && !done.buttonAlive.expired()) {
                auto b = done.button->get<Button>();
                if (b && b->interactable && b->onClick && view::visible(*done.button) && contains(*done.button, t.position))
                    b->onClick();
            }
        }
    }
}

void install() {
    presses().clear();
    Engine::get().afterInput.push_back([] { dispatch(Engine::get().scene()); });
}

}  // namespace platform::ui
