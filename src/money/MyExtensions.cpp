#include "money/MyExtensions.h"

namespace game {

std::string MyExtensions::ToPriceText(std::int32_t amount) {
    // Integer division and remainder throughout: the decimals are the next digits, cut off.
    if (amount <= 998) return std::to_string(amount);
    std::string text = std::to_string(amount / 1000) + "." + std::to_string(amount % 1000 / 100);
    if (amount <= 9998) text += std::to_string(amount % 100 / 10);
    return text + "k";
}

}  // namespace game
