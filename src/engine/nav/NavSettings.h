#pragma once
// How the walkable surface is baked and how points are snapped onto it.
//
// The defaults suit humanoid characters of radius 0.3 to 0.5 m on flat indoor floors.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// How a tile's walkable cells are split into regions before they become polygons.
enum class NavPartition : std::uint8_t {
    Layers,     // fast, good polygons on small tiles; the default
    Watershed,  // the best polygons, about a third slower
    Monotone,   // the fastest, long thin polygons
};

struct NavSettings {
    // The character the surface is baked for: the walkable area keeps agentRadius from walls
    // and obstacle faces (round their corners to within one cellSize), so an agent's centre on
    // the surface does not clip them.
    float agentRadius = 0.4f;     // [Units: m, limit: >= 0]
    float agentHeight = 1.8f;     // [Units: m, limit: > 0] headroom needed under overhangs
    float agentMaxClimb = 0.3f;   // [Units: m, limit: >= 0] steps up to this height are walked over
    float agentMaxSlope = 45.0f;  // [Units: degrees, limit: 0..89] steeper faces are not floor

    // Voxel grid. The baked surface sits up to one cellHeight above the geometry; the game
    // samples points with a 0.1 m radius, so cellHeight stays at or below 0.1.
    float cellSize = 0.2f;    // [Units: m, limit: > 0] horizontal
    float cellHeight = 0.1f;  // [Units: m, limit: > 0] vertical
    // Edge of a square tile. A rebake rebuilds whole tiles, so its cost grows with the square
    // of this; a full bake pays a border of (agentRadius / cellSize + 3) cells per tile side.
    int tileSize = 32;  // [Units: cells, limit: 8..256]

    // Polygon shaping; these rarely need touching.
    NavPartition partition = NavPartition::Layers;
    float regionMinSize = 8.0f;      // [Units: cells] islands smaller than this square are dropped
    float regionMergeSize = 20.0f;   // [Units: cells] smaller regions are merged (not with Layers)
    float edgeMaxLength = 12.0f;     // [Units: m, limit: >= 0, 0 = unlimited]
    float edgeMaxError = 1.3f;       // [Units: cells] contour simplification
    float detailSampleDistance = 6.0f;  // [Units: cells, limit: 0 or >= 1, 0 = no inner samples]
    float detailMaxError = 1.0f;        // [Units: cell heights]

    // Half extents of the box searched when a point is snapped onto the surface: agents placed
    // or warped, path ends, destinations. Tall, so a character stored 1 m above the floor lands.
    Vec3 snapHalfExtents{0.5f, 2.0f, 0.5f};  // [Units: m, limit: > 0]

    // Capacity. maxTiles and maxPolygonsPerTile share 22 bits of a polygon reference (rounded up
    // to powers of two): 4096 tiles of 6.4 m cover about 0.17 km².
    int maxTiles = 4096;           // [limit: 1..2^21]
    int maxPolygonsPerTile = 1024; // [limit: 1..2^21]
    int maxSearchNodes = 2048;     // [limit: 16..65535] A* node pool of one path search
    int maxPathPolygons = 256;     // [limit: 8..4096] longest corridor an agent keeps

    // Threads that bake tiles side by side during one bake call (the call still returns with the
    // surface complete). 0 picks the hardware's count, at most 8; 1 bakes on the calling thread.
    int bakeThreads = 0;  // [limit: 0..64]
};

// False with the reason in `why` when a value lies outside its limit.
bool ValidateNavSettings(const NavSettings& settings, std::string& why);

}  // namespace engine
