#include "platform/Widgets.h"

#include "platform/GameObject.h"

namespace platform {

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
