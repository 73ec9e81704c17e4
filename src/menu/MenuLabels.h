#pragma once
// The menu scene's label setter: fills the 61 menu labels, found by name in
// the scene when the object starts, from the English or Russian label table.
#include <vector>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct MenuLabels {
    platform::GameObject* gameObject = nullptr;
    // Label list: one reference per menu label name, null where the scene has none.
    std::vector<platform::GameObject*> labels;

    void start();
    void buildLabels();
    // Russian labels for 1, English for any other value.
    void setText(int val);

    static constexpr auto operations = platform::ops(
        "setText", &MenuLabels::setText);
};
