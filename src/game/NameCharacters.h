#pragma once
// The characters a player's name may hold, and what canonical (NFC)
// normalisation needs of them: letters, digits, signs and the plain space
// that both of the game's fonts hold in Latin (with Latin-1 and Extended-A),
// the combining accents and Cyrillic. The tables are written by
// scripts/name-characters (NameCharacters.cpp), so the game, its web build,
// which has no Unicode library, and the rating server share them.
// RatingWire's name rule is their one user.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nameCharacters {

enum class Kind : std::uint8_t { None, Letter, Mark, Other };

struct Range {
    char32_t first, last;
    Kind kind;
};
struct CombiningClass {
    char32_t c;
    int value;
};
struct Decomposition {
    char32_t c;
    char32_t parts[3];  // the full canonical decomposition, 0 after its end
};
struct Composition {
    char32_t first, second, composite;
};

// Every name character beyond ASCII, as UTF-8: the web fonts keep its glyphs.
extern const char* const kRepertoire;
extern const Range kRanges[];
extern const std::size_t kRangeCount;
extern const CombiningClass kClasses[];
extern const std::size_t kClassCount;
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

// None for a character a name may not hold.
inline Kind kind(char32_t c) {
    const Range* end = kRanges + kRangeCount;
    const Range* r = std::lower_bound(kRanges, end, c, [](const Range& x, char32_t v) { return x.last < v; });
    return r != end && r->first <= c ? r->kind : Kind::None;
}

inline int combiningClass(char32_t c) {
    const CombiningClass* end = kClasses + kClassCount;
    const CombiningClass* r =
        std::lower_bound(kClasses, end, c, [](const CombiningClass& x, char32_t v) { return x.c < v; });
    return r != end && r->c == c ? r->value : 0;
}

// Nothing for a character that does not decompose.
inline const Decomposition* decomposition(char32_t c) {
    const Decomposition* end = kDecompositions + kDecompositionCount;
    const Decomposition* r =
        std::lower_bound(kDecompositions, end, c, [](const Decomposition& x, char32_t v) { return x.c < v; });
    return r != end && r->c == c ? r : nullptr;
}

// 0 when the two do not compose.
inline char32_t composition(char32_t first, char32_t second) {
    const Composition* end = kCompositions + kCompositionCount;
    const Composition* r = std::lower_bound(kCompositions, end, first, [&](const Composition& x, char32_t v) {
        return x.first < v || (x.first == v && x.second < second);
    });
    return r != end && r->first == first && r->second == second ? r->composite : 0;
}

}  // namespace nameCharacters
