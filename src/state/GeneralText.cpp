/*
 * Looks up shared texts by index, giving an empty string past the end.
 */
#include "state/GeneralText.h"

#include "state/Balance.h"

const std::string& generalText(std::size_t i) {
    static const std::string none;
    auto& t = Balance::get().myText;
    return i < t.size() ? t[i] : none;
}
