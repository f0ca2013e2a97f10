#include "game/Prices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

void Prices::SetMultiplier(double multiplier) {
    multiplier_ = std::isfinite(multiplier) && multiplier > 0 ? multiplier : 1;
}

std::int32_t Prices::Of(std::int32_t scenePrice) {
    if (multiplier_ == 1 || scenePrice <= 0) return scenePrice;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    const double scaled = std::nearbyint(static_cast<double>(scenePrice) * multiplier_);
    return static_cast<std::int32_t>(std::clamp(scaled, 1.0, kMax));
}

}  // namespace game
