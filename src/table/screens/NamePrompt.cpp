#include "table/screens/NamePrompt.h"

#include "game/GameRecord.h"
#include "game/RatingPlayerFile.h"
#include "game/RatingWire.h"
#include "game/TextTables.h"
#include "game/WorldRating.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/View.h"
#include "platform/Widgets.h"

namespace {

// The bytes of the UTF-8 character that starts at s[i].
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

}  // namespace

std::string NamePrompt::edited(std::string name, std::string_view typed, int backspaces, rating::NameFault* refused) {
    if (refused) *refused = rating::NameFault::None;
    for (int k = 0; k < backspaces && !name.empty(); ++k) {
        std::size_t last = name.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80) --last;
        name.erase(last);
    }
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t n = charLength(typed, i);
        std::string one(typed.substr(i, n));
        i += n;
        // An accent typed after its letter joins it: one character, as it is kept.
        std::string longer = rating::normalName(name + one);
        // A character that no name may hold there (a control, an invisible
        // mark, one the fonts lack, a second or a loose accent, a 17th) is
        // not typed at all; spaces may wait for a letter.
        const auto fault = rating::nameFault(name + one);
        if (fault != rating::NameFault::None && fault != rating::NameFault::OnlySpaces) {
            if (refused) *refused = fault;
            continue;
        }
        name = std::move(longer);
    }
    return name;
}

void NamePrompt::ask(std::function<void()> then) {
    then_ = std::move(then);
    name = ratingPlayerFile::kDefaultName;
    untouched = true;
    const int lang = GameRecord::get().settings.isLang;
    platform::setText(title, textTables::rating(textTables::ratingText::NamePrompt, lang));
    platform::setText(okBut, textTables::rating(textTables::ratingText::NameOk, lang));
    showField();
    showWhy(rating::NameFault::None);
    if (gameObject) gameObject->setActive(true);
    placeField();
    platform::Engine::get().app.wantsText = true;
}

bool NamePrompt::open() const { return gameObject && gameObject->activeInHierarchy(); }

void NamePrompt::update() {
    if (!open()) return;
    auto& in = platform::Engine::get().input;
    placeField();
    // The page's text box holds the whole name (a phone's keyboard types there).
    if (const auto& whole = in.replacedText()) {
        untouched = false;
        rating::NameFault refused;
        name = edited("", *whole, 0, &refused);
        showField();
        showWhy(refused);
    }
    const int back = in.keyDown(platform::Key::Backspace) ? 1 : 0;
    if (back > 0 || !in.typed().empty()) {
        // The offered name goes at the first key.
        if (untouched) name.clear();
        untouched = false;
        rating::NameFault refused;
        name = edited(name, in.typed(), back, &refused);
        showField();
        showWhy(refused);
    }
    // What came in the same frame as Return is in the name. The back key
    // leaves: a name the rating refuses gives the offered one.
    if (in.keyDown(platform::Key::Escape)) {
        close();
    } else if (in.keyDown(platform::Key::Return)) {
        ok();
    }
}

// Where the field stands on screen, for a text box the front end puts over it.
void NamePrompt::placeField() {
    auto& app = platform::Engine::get().app;
    if (!field || !field->parent()) return;
    auto* box = field->parent();
    auto r = box->get<platform::Rect>();
    if (!r) return;
    const auto c = platform::view::screenPositionOf(*box);
    const float s = platform::view::canvasScale();
    app.textArea = {c.x - r->width * s / 2, static_cast<float>(app.screenHeight) - (c.y + r->height * s / 2),
                    r->width * s, r->height * s};
}

void NamePrompt::ok() {
    if (!open()) return;
    const auto fault = rating::nameFault(name);
    // Cleared: the offered name. Anything else the rating refuses (only
    // spaces: typing lets nothing else through) is said, and waits for a mend.
    if (fault != rating::NameFault::None && fault != rating::NameFault::Empty) {
        showWhy(fault);
        return;
    }
    close();
}

void NamePrompt::close() {
    if (!open()) return;
    if (!worldRating::setPlayerName(name)) worldRating::setPlayerName(ratingPlayerFile::kDefaultName);
    gameObject->setActive(false);
    platform::Engine::get().app.wantsText = false;
    auto then = std::move(then_);
    then_ = nullptr;
    if (then) then();
}

void NamePrompt::showField() { platform::setText(field, name + "|"); }

void NamePrompt::showWhy(rating::NameFault fault) {
    using rating::NameFault;
    namespace text = textTables::ratingText;
    if (!why) return;
    const auto line = fault == NameFault::TooLong      ? text::NameTooLong
                      : fault == NameFault::OnlySpaces ? text::NameSpaces
                      : fault == NameFault::LooseMark  ? text::NameMark
                                                       : text::NameNotShown;
    const bool shown = fault != NameFault::None && fault != NameFault::Empty;
    if (shown) platform::setText(why, textTables::rating(line, GameRecord::get().settings.isLang));
    why->setActive(shown);
}
