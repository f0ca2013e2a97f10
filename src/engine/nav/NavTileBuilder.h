#pragma once
// Bakes the walkable surface of one tile of the tiled mesh from the boxes reaching into it.
// Used by NavWorld; stateless apart from the settings, so tiles can be built in any order.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavSettings.h"
#include "engine/nav/NavSource.h"

namespace engine {

// Tile data in the layout the runtime mesh takes over (freed with dtFree unless handed over).
struct NavTileData {
    struct Free {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, Free> data;
    int size = 0;       // [Units: bytes]
    int polygons = 0;
    // What went wrong, for the caller to log on its own thread (the build may run on another).
    std::vector<LogMessage> messages;
    bool Empty() const { return !data; }
};

class NavTileBuilder {
public:
    explicit NavTileBuilder(const NavSettings& settings);

    float tileWidth() const { return tileWidth_; }  // [Units: m]
    // How far outside its own square a tile looks at geometry: a box this close to a tile
    // changes that tile's surface. [Units: m]
    float borderWidth() const { return borderWidth_; }
    // Bounds in x and z that a tile's surface depends on (the y range is left open).
    NavBounds BuildRegion(int tileX, int tileZ) const;

    // `boxes` must hold every source whose bounds reach BuildRegion(tileX, tileZ); others are
    // skipped cheaply. True with empty `out` when the tile holds no walkable surface; false
    // when the bake itself failed (out.messages says why). Safe to call from several threads.
    bool Build(int tileX, int tileZ, std::span<const NavBox* const> boxes, NavTileData& out) const;

private:
    NavSettings settings_;
    float tileWidth_;
    float borderWidth_;
    int borderCells_;
};

}  // namespace engine
