/*
 * Fills the labels of the game scene by position from the Russian or English table, first with the
 * stored language at start and later on request.
 */
#include "menu/TextGameObject.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "state/Balance.h"
#include "state/TextTables.h"

void TextGameObject::start() {
    buildLabels();
    setText(Balance::get().isLang);
}

void TextGameObject::buildLabels() {
    labels.clear();
    for (const char* name : textTables::gameLabelNames) labels.push_back(gameObject->scene().find(name));
}

void TextGameObject::setText(int val) {
    // Covers a call before start, which would otherwise find no labels.
    if (labels.empty()) buildLabels();
    auto& b = Balance::get();
    auto table = val == 1 ? b.myTextGameRus : b.myTextGameEng;
    for (size_t i = 0; i < labels.size() && i < table.size(); ++i)
        if (labels[i])
            if (auto t = labels[i]->get<platform::Text>()) t->text = table[i];
}
