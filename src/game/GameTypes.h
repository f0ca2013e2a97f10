#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {
// Registers the component classes of the game flow, the avatar, the game screen and the game
// services (haptics, notifications, rating) with the engine's type registry.
void RegisterGameTypes();

// Cash, income and the level counter are whole int32 amounts, stored as such. A long career
// can push them to the type's end: there they stop, instead of wrapping round to the far
// negative end (which the payment rules then zero). Work out a sum, difference or product in
// 64 bits and clamp it here.
constexpr std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    return ClampToInt32(std::int64_t{a} + b);
}

}  // namespace game
