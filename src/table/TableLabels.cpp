/*
 * Pairs scene objects with texts purely by position, so the name list and both language tables
 * must keep the same order.
 */
#include "table/TableLabels.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"

void TableLabels::start() {
    buildLabels();
    setText(GameRecord::get().settings.isLang);
}

void TableLabels::buildLabels() {
    labels.clear();
    // A null result is stored too, so later labels keep their index.
    for (const char* name : textTables::gameLabelNames) labels.push_back(gameObject->scene().find(name));
}

void TableLabels::setText(int val) {
    // Covers a setText sent before start has filled the list.
    if (labels.empty()) buildLabels();
    auto& b = GameRecord::get();
    auto table = val == 1 ? b.texts.myTextGameRus : b.texts.myTextGameEng;
    // The shorter list sets the end: with 18 labels and 17 texts, the last label stays unchanged.
    for (size_t i = 0; i < labels.size() && i < table.size(); ++i)
        if (labels[i])
            if (auto t = labels[i]->get<platform::Text>()) t->text = table[i];
    // The leave question: its own line, and the menu's Yes and No.
    const auto& menu = val == 1 ? b.texts.myTextMenuRus : b.texts.myTextMenuEng;
    auto put = [&](const char* name, const std::string& text) {
        if (auto o = gameObject->scene().find(name))
            if (auto t = o->get<platform::Text>()) t->text = text;
    };
    const auto& q = textTables::leaveQuestion;
    put("Line_LeaveWithoutSaving", val == 1 ? q.russian : q.english);
    // Both menu tables need at least eight entries.
    put("LeaveYes", menu[6]);
    put("LeaveNo", menu[7]);
}
