#pragma once
// A customer's stored ground position: x, "|", z, both in the invariant number format (dot as
// the decimal separator), whatever the machine's locale.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace game {

// [units] No layout reaches this far from the origin. A stored number beyond it is no place at
// all (a damaged or hand-edited store: "1e30|1e30" squares past the largest float), and it would
// reach the walkable-area queries and the physics world as such.
inline constexpr float kSavedPlaceLimit = 1e4f;

std::string FormatSavedPosition(engine::Vec3 position);
// (x, z) as a Vec2; nullopt unless the text is exactly two finite numbers around one "|", each
// within ±kSavedPlaceLimit.
std::optional<engine::Vec2> ParseSavedPosition(std::string_view text);

}  // namespace game
