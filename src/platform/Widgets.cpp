/*
 * Small helpers that accept a null object, and the opacity an object inherits through its parents.
 */
#include "platform/Widgets.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace platform {

// Each value is clamped before it multiplies: 0.5 under a parent of 2 stays 0.5.
float opacityOf(const GameObject& o) {
    float v = 1;
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto op = p->get<Opacity>()) v *= std::clamp(op->value, 0.0f, 1.0f);
    return v;
}

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto t = o->get<Text>()) t->text = text;
}

void setInteractable(GameObject* o, bool on) {
    if (!o) return;
    if (auto b = o->get<Button>()) b->interactable = on;
}

}  // namespace platform
