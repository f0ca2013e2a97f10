#pragma once
// The walkable surface of the game world and the queries on it.
//
// Geometry comes in as sources (boxes that are floor or obstacle) under stable ids. The surface
// is a grid of square tiles: BakeAll() rebuilds every tile, Rebake() only the tiles whose
// surface can depend on a source added, changed or removed since the last bake, so a moved
// crate costs a few tiles instead of the whole floor. Tiles the rebake leaves alone keep their
// polygon references.
//
// Queries answer false / NavPathStatus::Invalid where there is no surface (nothing baked yet,
// or nothing near the point). Main thread only; the world outlives every NavCrowd on it.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/nav/NavSettings.h"
#include "engine/nav/NavSource.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavTileBuilder;

// A polygon of the baked surface; valid until the tile holding it is rebuilt. 0 is "none".
using NavPolyRef = std::uint32_t;

struct NavPoint {
    Vec3 position;  // [Units: m] on the surface
    NavPolyRef polygon = 0;
};

enum class NavPathStatus : std::uint8_t {
    Complete,  // reaches the end point
    Partial,   // the end is cut off; the path ends at the reachable point closest to it
    Invalid,   // no surface under the start or near the end
};

struct NavRaycastHit {
    bool hit = false;   // a boundary of the surface lies between the two points
    float fraction = 1; // [limit: 0..1] of the way from start to end where the ray stopped
    Vec3 position;      // [Units: m] where it stopped
    Vec3 normal;        // horizontal normal of the boundary edge hit; zero when no hit
};

struct NavBakeStats {
    int tilesBuilt = 0;     // tiles baked that hold surface
    int tilesRemoved = 0;   // tiles left empty and taken out of the mesh
    int tilesFailed = 0;    // tiles whose bake failed (logged); they hold no surface now
    int tilesInMesh = 0;
    double milliseconds = 0;  // [Units: ms] wall time of the bake
};

class NavWorld {
public:
    explicit NavWorld(const NavSettings& settings = {});
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    const NavSettings& settings() const { return settings_; }
    // Drops the baked surface (raising meshChanged); the next bake is a full one with the new
    // values. False (logged, nothing changed) when a value is outside its limit.
    bool SetSettings(const NavSettings& settings);

    // Sources. A bad box (negative or non-finite extents, a zero rotation) is refused with an
    // error naming what is wrong; AddSource then answers the empty id.
    NavSourceId AddSource(const NavBox& box);
    bool UpdateSource(NavSourceId id, const NavBox& box);
    bool RemoveSource(NavSourceId id);
    const NavBox* FindSource(NavSourceId id) const;
    std::size_t SourceCount() const { return sources_.size(); }

    bool BakeAll();
    // Bakes only what changed; a full bake when nothing is baked yet or the settings changed.
    // False when some tile failed to bake (the others are in place).
    bool Rebake();
    bool HasChangesSinceBake() const { return fullBakeNeeded_ || !dirty_.empty(); }
    const NavBakeStats& lastBake() const { return lastBake_; }
    bool IsBaked() const { return baked_; }
    // Raised after every bake that changed tiles; polygon references into rebuilt tiles are
    // stale from then on.
    Event<>& meshChanged() { return meshChanged_; }

    // Nearest surface point inside the box `halfExtents` around `point`.
    bool FindNearestPoint(Vec3 point, Vec3 halfExtents, NavPoint& out) const;
    // Nearest surface point at most `maxDistance` away horizontally and vertically. The surface
    // lies up to one cell height above the geometry it was baked from; that offset is not
    // counted, so a point on the floor itself is on the surface.
    bool SamplePosition(Vec3 point, float maxDistance, NavPoint& out) const;
    bool IsOnMesh(Vec3 point, float maxDistance = 0.1f) const;  // [Units: m]

    // Corner points from start to end (both included, both on the surface); the ends are
    // snapped within settings().snapHalfExtents.
    NavPathStatus FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // Slides from `from` by `offset` along the surface: blocked motion keeps its part along
    // the wall. False when `from` is not on the surface.
    bool MoveAlongSurface(Vec3 from, Vec3 offset, Vec3& out) const;
    // Walks the surface from `from` towards `to` (in x and z) and reports the first boundary.
    // False when `from` is not on the surface.
    bool Raycast(Vec3 from, Vec3 to, NavRaycastHit& hit) const;

    // For the agent layer of this module.
    dtNavMesh* detourMesh() const { return mesh_; }
    const dtQueryFilter& walkFilter() const { return *filter_; }
    std::size_t TileCount() const { return tiles_.size(); }

private:
    using TileKey = std::int64_t;
    static TileKey KeyOf(int x, int z);
    bool CreateMesh();
    void DestroyMesh();
    void TilesTouching(const NavBounds& bounds, std::unordered_set<TileKey>& out) const;
    bool BakeTiles(const std::unordered_set<TileKey>& keys, NavBakeStats& stats);
    bool Snap(Vec3 point, Vec3 halfExtents, NavPoint& out) const;
    void MarkDirty(const NavBounds& bounds);
    bool CheckBox(const char* where, const NavBox& box) const;

    NavSettings settings_;
    std::unique_ptr<NavTileBuilder> builder_;
    std::map<std::uint32_t, NavBox> sources_;  // ordered: bakes read sources in a stable order
    std::uint32_t nextSourceId_ = 1;
    std::vector<NavBounds> dirty_;  // old and new bounds of every change since the last bake
    bool fullBakeNeeded_ = true;
    bool baked_ = false;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::unordered_set<TileKey> tiles_;  // tiles holding surface
    NavBakeStats lastBake_;
    Event<> meshChanged_;
};

}  // namespace engine
