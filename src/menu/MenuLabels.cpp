/*
 * Finds the menu's labels by name once, keeps them in a list and writes the chosen language into
 * them by position, so the name list and both text tables must share one order.
 */
#include "menu/MenuLabels.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"

void MenuLabels::start() {
    if (labels.empty()) buildLabels();
}

void MenuLabels::buildLabels() {
    labels.clear();
    for (const char* name : textTables::menuLabelNames) labels.push_back(gameObject->scene().find(name));
}

void MenuLabels::setText(int val) {
    // The first message may arrive before start, while the menu scene starts.
    if (labels.empty()) buildLabels();
    auto& b = GameRecord::get();
    auto table = val == 1 ? b.texts.myTextMenuRus : b.texts.myTextMenuEng;
    // Stops at the shorter list and skips missing labels without shifting the others.
    for (size_t i = 0; i < labels.size() && i < table.size(); ++i)
        if (labels[i])
            if (auto t = labels[i]->get<platform::Text>()) t->text = table[i];
    // These carry their own texts and are looked up again on each call.
    for (auto& extra : textTables::menuExtraLabels)
        if (auto o = gameObject ? gameObject->scene().find(extra.name) : nullptr)
            if (auto t = o->get<platform::Text>()) t->text = val == 1 ? extra.russian : extra.english;
}
