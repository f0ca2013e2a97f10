#pragma once
// The one short form every cash amount is shown in ("998", "1.05k", "123.4k").
#include <cstdint>
#include <string>

namespace game {

class MyExtensions {
public:
    // Amounts up to 998 in full; from 999 to 9998 thousands with two decimals; from 9999 on
    // thousands with one decimal. Decimals are cut, never rounded, and "k" is the largest unit.
    // No currency sign: callers add "$", "+", "/min" themselves.
    static std::string ToPriceText(std::int32_t amount);
};

}  // namespace game
