#pragma once
// The table scene's label setter: fills the 18 table-scene labels, found by
// name when the object starts, once per visit in the current language.
#include <vector>

#include "platform/Ops.h"

namespace platform {
class GameObject;
}

struct TableLabels {
    platform::GameObject* gameObject = nullptr;
    std::vector<platform::GameObject*> labels;

    void start();
    void buildLabels();
    // Russian labels for 1, English for any other value.
    void setText(int val);

    static constexpr auto operations = platform::ops(
        "setText", &TableLabels::setText);
};
