/*
 * Looks up a text table line by index and returns a reference, not a copy.
 */
#include "game/GeneralText.h"

#include "game/GameRecord.h"

const std::string& generalText(std::size_t i) {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    auto& t = GameRecord::get().texts.myText;
    return i < t.size() ? t[i] : none;
}
