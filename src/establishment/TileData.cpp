/*
 * Reads a tile's price, identifier and VIP flag and checks the first two.
 */
#include "establishment/TileData.h"

namespace game {

void TileData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "tilePrice", tilePrice);
    engine::Field(v, "tileIdentifier", tileIdentifier);
    engine::Field(v, "isVipOnThisTile", isVipOnThisTile);
}

// Stops at the first failure, with the field's path in `error`; a price of 0 passes.
bool TileData::Validate(std::string& error) {
    if (tileIdentifier.empty()) {
        error = "/fields/tileIdentifier: a tile needs an identifier (its zones' keys are made from it)";
        return false;
    }
    if (tilePrice < 0) {
        error = "/fields/tilePrice: a price cannot be negative";
        return false;
    }
    return true;
}

}  // namespace game
