/*
 * Turns the state of the game's file saving into one line of text and shows or hides the object
 * that carries it. start() takes the state and the player's language, text() picks the words, and
 * a flag shared by the whole process keeps a later visit from showing the line again.
 */
#include "menu/FilesNotice.h"

#include "game/GameRecord.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace {
bool shown = false;
}

std::string FilesNotice::text(int saving, int lang) {
    using platform::files::Saving;
    const bool ru = lang == 1;
    switch (static_cast<Saving>(saving)) {
        case Saving::OtherCopy:
            return ru ? "Открыта другая копия игры: эта ничего не сохраняет."
                      : "Another copy of the game is open: this one saves nothing.";
        case Saving::Off:
            return ru ? "Нет надёжной папки для файлов игры: ничего не сохраняется."
                      : "No safe folder for the game's files: nothing is saved.";
        // On, like a number outside the enum, ends in the empty text, which start() reads as
        // nothing to tell.
        case Saving::On: break;
    }
    return {};
}

void FilesNotice::resetShown() { shown = false; }

void FilesNotice::start() {
    if (!gameObject) return;
    const std::string t = text(static_cast<int>(platform::files::saving()), GameRecord::get().settings.isLang);
    // Once a process: the log has the details.
    if (t.empty() || shown) {
        gameObject->setActive(false);
        return;
    }
    // Set only when the line really appears, so a visit with saving on does not use it up.
    shown = true;
    platform::setText(gameObject, t);
    gameObject->setActive(true);
}
