#pragma once
// What a tile's unlock zones lead to: shared by every zone that opens the same tile
// (content/assets/tiles/<name>.json, type "TileData").
#include <cstdint>
#include <string>

#include "engine/core/Asset.h"

namespace game {

class TileData : public engine::Asset {
    MANSION_ASSET(TileData)

public:
    std::int32_t tilePrice = 0;
    std::string tileIdentifier;  // base of the zones' preference keys and analytics events
    bool isVipOnThisTile = false;

    void Fields(engine::FieldVisitor& v) override;
    bool Validate(std::string& error) override;
};

}  // namespace game
