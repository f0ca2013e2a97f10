#pragma once
// A customer's stored ground position: x, "|", z, both in the invariant number format (dot as
// the decimal separator), whatever the machine's locale.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace game {

std::string FormatSavedPosition(engine::Vec3 position);
// (x, z) as a Vec2; nullopt unless the text is exactly two finite numbers around one "|".
std::optional<engine::Vec2> ParseSavedPosition(std::string_view text);

}  // namespace game
