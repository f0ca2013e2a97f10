// A customer's saved place, "x|z", as the store holds it.
#include "FuzzHarness.h"
#include "customers/SavedPosition.h"

namespace fuzz {
namespace {

bool CheckSavedPosition(std::string_view input, std::string& problem) {
    std::optional<engine::Vec2> position = game::ParseSavedPosition(input);
    if (!position) return true;
    // What a customer saves, it must read back as the same place.
    std::string saved = game::FormatSavedPosition({position->x, 0.0f, position->y});
    std::optional<engine::Vec2> again = game::ParseSavedPosition(saved);
    if (!again || again->x != position->x || again->y != position->y) {
        problem = "'" + std::string(input) + "' saved again as '" + saved + "' does not read back the same";
        return false;
    }
    return true;
}

}  // namespace

Target SavedPositionTarget() { return {"saved_position", CheckSavedPosition}; }

}  // namespace fuzz
