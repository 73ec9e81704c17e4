#pragma once
// Names a player might give, accepted or refused by the one name rule
// (rating::nameFault): the rating server's test posts each of them, the name
// prompt's test types each of them, and both must agree with this table.
#include <string>
#include <vector>

#include "game/RatingWire.h"

namespace support {

struct NameCase {
    const char* what;
    std::string name;      // UTF-8 as typed or posted
    rating::NameFault fault;
    std::string normal;    // accepted: the name as kept (NFC); empty when it is `name`
};

inline const std::vector<NameCase>& nameCases() {
    using F = rating::NameFault;
    static const std::vector<NameCase> cases = {
        {"Latin", "Player", F::None, ""},
        {"Cyrillic", "Ольга", F::None, ""},
        {"Latin with accents", "Łukasz Dvořák", F::None, ""},
        {"signs and a space", "J.R. \"Ace\" #1", F::None, ""},
        {"16 Cyrillic letters", "ИгрокИгрокИгрокИ", F::None, ""},
        {"decomposed й, composed by NFC", "Андре\xd0\xb8\xcc\x86", F::None, "Андрей"},
        {"a letter and one accent NFC cannot join", "x\xcc\x81yz", F::None, ""},
        {"17 letters", "ИгрокИгрокИгрокИг", F::TooLong, ""},
        {"empty", "", F::Empty, ""},
        {"spaces only", "   ", F::OnlySpaces, ""},
        {"NBSP only", "\xc2\xa0\xc2\xa0", F::NotShown, ""},
        {"Hangul filler", "\xe3\x85\xa4", F::Invisible, ""},
        {"braille blank", "\xe2\xa0\x80\xe2\xa0\x80", F::NotShown, ""},
        {"word joiner", "An\xe2\x81\xa0na", F::Invisible, ""},
        {"tag characters", "a\xf3\xa0\x80\x81\xf3\xa0\x81\x81", F::Invisible, ""},
        {"Arabic letter mark", "ab\xd8\x9c" "c", F::Invisible, ""},
        {"right-to-left override", "ab\xe2\x80\xae" "c", F::Invisible, ""},
        {"zero width space", "a\xe2\x80\x8b", F::Invisible, ""},
        {"soft hyphen", "Ann\xc2\xad" "a", F::Invisible, ""},
        {"16 combining marks on one letter",
         "a\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81"
         "\xcc\x81\xcc\x81\xcc\x81",
         F::LooseMark, ""},
        {"two marks on a letter", "e\xcc\x81\xcc\x81", F::LooseMark, ""},
        {"a mark alone", "\xcc\x81", F::LooseMark, ""},
        {"a mark on a digit", "1\xcc\x81", F::LooseMark, ""},
        {"a letter and two accents", "u\xcc\x88\xcc\x84", F::LooseMark, ""},
        {"an accent on an accented letter", "\xc3\xa9\xcc\x81", F::LooseMark, ""},
        {"an accent NFC joins into a letter the fonts lack", "e\xcc\x83", F::NotShown, ""},
        {"CJK", "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e", F::NotShown, ""},
        {"Arabic ligature", "\xef\xb7\xbd", F::NotShown, ""},
        {"private use", "a\xee\x80\x80", F::NotShown, ""},
        {"emoji", "Ace\xf0\x9f\x98\x80", F::NotShown, ""},
        {"a control character", "a\x07" "b", F::Control, ""},
        {"C1 next line", "a\xc2\x85", F::Control, ""},
        {"not UTF-8", "\xff\xfe", F::NotUtf8, ""},
    };
    return cases;
}

}  // namespace support
