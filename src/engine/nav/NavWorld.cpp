/*
 * Keeps the boxes that describe the scene, bakes them into a tiled Detour mesh and answers queries
 * on it. Changing a source only records the bounds it touched; the surface stays as it was until
 * BakeAll or Rebake turns those bounds into tile keys and hands them to BakeTiles. That builds
 * tiles on several threads but changes the mesh on the calling thread alone. tiles_ mirrors which
 * tiles the mesh holds, so both must change together. Queries first snap their start onto the
 * surface, and so fail while no tile is baked.
 */
#include "engine/nav/NavWorld.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/nav/NavTileBuilder.h"

namespace engine {

static_assert(std::is_same_v<NavPolyRef, dtPolyRef>, "NavPolyRef must match the runtime's reference type");

namespace {

std::string Text(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Refused settings leave settings_ at its defaults, so the builder is created from valid values
// either way.
NavWorld::NavWorld(const NavSettings& settings) : filter_(std::make_unique<dtQueryFilter>()) {
    std::string why;
    if (ValidateNavSettings(settings, why)) {
        settings_ = settings;
    } else {
        Log::Error("NavWorld: settings refused (" + why + "); using the defaults");
    }
    builder_ = std::make_unique<NavTileBuilder>(settings_);
}

NavWorld::~NavWorld() { DestroyMesh(); }

// Refused settings change nothing. Accepted ones drop the mesh at once, so queries fail until the
// next bake; the sources are kept.
bool NavWorld::SetSettings(const NavSettings& settings) {
    std::string why;
    if (!ValidateNavSettings(settings, why)) {
        Log::Error("NavWorld.SetSettings: " + why + "; settings unchanged");
        return false;
    }
    settings_ = settings;
    // The builder works from its own copy of the settings, so it has to be replaced along with
    // them.
    builder_ = std::make_unique<NavTileBuilder>(settings_);
    fullBakeNeeded_ = true;
    // The tile grid and the reference layout may differ now: the next bake starts a new mesh.
    const bool hadMesh = mesh_ != nullptr;
    DestroyMesh();
    if (hadMesh) meshChanged_.Invoke();
    return true;
}

bool NavWorld::CheckBox(const char* where, const NavBox& box) const {
    const Vec3 h = box.halfExtents;
    if (!Finite(box.center)) {
        Log::Error(std::string(where) + ": centre must be finite, got " + Text(box.center));
        return false;
    }
    // Zero extents are allowed: a slab without thickness still has a top that can be floor.
    if (!Finite(h) || h.x < 0 || h.y < 0 || h.z < 0) {
        Log::Error(std::string(where) + ": half extents must be finite and >= 0, got " + Text(h));
        return false;
    }
    const Quat q = box.rotation;
    // One sum covers all four components, since a NaN or infinity in any of them makes it
    // non-finite. The lower limit refuses lengths below about 1e-6, which cannot be normalised
    // reliably.
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(len2) || len2 < 1e-12f) {
        Log::Error(std::string(where) + ": rotation must be a finite non-zero quaternion");
        return false;
    }
    return true;
}

// The surface does not change until the next bake. A refused box yields the zero id, which tests
// false.
NavSourceId NavWorld::AddSource(const NavBox& box) {
    if (!CheckBox("NavWorld.AddSource", box)) return {};
    NavSourceId id{nextSourceId_++};
    sources_.emplace(id.value, box);
    MarkDirty(BoundsOf(box));
    return id;
}

bool NavWorld::UpdateSource(NavSourceId id, const NavBox& box) {
    auto it = sources_.find(id.value);
    if (it == sources_.end()) {
        Log::Error("NavWorld.UpdateSource: no source " + std::to_string(id.value));
        return false;
    }
    if (!CheckBox("NavWorld.UpdateSource", box)) return false;
    // Both the old and the new place are marked. With the new one alone, a crate moved from x = 2
    // to x = 50 would leave its hole behind at x = 2.
    MarkDirty(BoundsOf(it->second));
    it->second = box;
    MarkDirty(BoundsOf(box));
    return true;
}

bool NavWorld::RemoveSource(NavSourceId id) {
    auto it = sources_.find(id.value);
    if (it == sources_.end()) {
        Log::Error("NavWorld.RemoveSource: no source " + std::to_string(id.value));
        return false;
    }
    // The bounds must be taken before the erase destroys the box.
    MarkDirty(BoundsOf(it->second));
    sources_.erase(it);
    return true;
}

// The pointer refers to the stored box itself, so it must not be used after RemoveSource on that
// id.
const NavBox* NavWorld::FindSource(NavSourceId id) const {
    auto it = sources_.find(id.value);
    return it == sources_.end() ? nullptr : &it->second;
}

// A pending full bake covers every source anyway, so recording bounds until then would only grow
// the list.
void NavWorld::MarkDirty(const NavBounds& bounds) {
    if (!fullBakeNeeded_) dirty_.push_back(bounds);
}

// Packs x into the high half and z into the low half. The unsigned cast stops a negative z from
// spreading its sign bits over x: (1, -1) becomes 0x00000001FFFFFFFF, and shifting and masking
// give back 1 and -1.
NavWorld::TileKey NavWorld::KeyOf(int x, int z) {
    return (static_cast<std::int64_t>(x) << 32) | static_cast<std::uint32_t>(z);
}

bool NavWorld::CreateMesh() {
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    dtNavMeshParams params{};
    // The grid starts at the world origin, as BuildRegion and TilesTouching assume when they
    // multiply or divide by the tile width.
    params.orig[0] = params.orig[1] = params.orig[2] = 0;
    params.tileWidth = params.tileHeight = builder_->tileWidth();
    params.maxTiles = settings_.maxTiles;
    params.maxPolys = settings_.maxPolygonsPerTile;
    if (!mesh_ || !query_ || dtStatusFailed(mesh_->init(&params)) ||
        dtStatusFailed(query_->init(mesh_, settings_.maxSearchNodes))) {
        Log::Error("NavWorld: cannot create the navigation mesh (out of memory or bad capacity settings)");
        // Frees whichever of the two objects was allocated, so mesh_ and query_ are either both
        // usable or both null.
        DestroyMesh();
        return false;
    }
    return true;
}

// Also works when nothing was ever created, as Detour's free functions accept null. Clearing
// baked_ sends the next Rebake down the full path.
void NavWorld::DestroyMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    tiles_.clear();
    baked_ = false;
}

void NavWorld::TilesTouching(const NavBounds& b, std::unordered_set<TileKey>& out) const {
    const float tw = builder_->tileWidth(), border = builder_->borderWidth();
    const int x0 = static_cast<int>(std::floor((b.min.x - border) / tw));
    const int x1 = static_cast<int>(std::floor((b.max.x + border) / tw));
    const int z0 = static_cast<int>(std::floor((b.min.z - border) / tw));
    const int z1 = static_cast<int>(std::floor((b.max.z + border) / tw));
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) out.insert(KeyOf(x, z));
}

// Empties the mesh and bakes it again from all sources. If the mesh cannot be created it returns
// before the pending flags are touched, so the next call tries again in full.
bool NavWorld::BakeAll() {
    auto start = std::chrono::steady_clock::now();
    NavBakeStats stats;
    const bool hadTiles = !tiles_.empty();
    if (!mesh_ && !CreateMesh()) return false;
    for (TileKey key : tiles_) {
        mesh_->removeTile(mesh_->getTileRefAt(static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffff), 0),
                          nullptr, nullptr);
    }
    stats.tilesRemoved = static_cast<int>(tiles_.size());
    // With the set empty, BakeTiles finds no earlier tile at any key and does not count a removal
    // twice.
    tiles_.clear();

    std::unordered_set<TileKey> keys;
    // Only walkable boxes choose tiles, since a tile without one has no floor. Obstacles still
    // take part: BakeTiles collects the boxes of both kinds near each tile.
    for (const auto& [id, box] : sources_)
        if (box.kind == NavSourceKind::Walkable) TilesTouching(BoundsOf(box), keys);
    bool ok = BakeTiles(keys, stats);
    // Tiles rebuilt in place are not "removed"; only those that held surface and now do not.
    stats.tilesRemoved = std::max(0, stats.tilesRemoved - stats.tilesBuilt);

    dirty_.clear();
    fullBakeNeeded_ = false;
    baked_ = true;
    stats.tilesInMesh = static_cast<int>(tiles_.size());
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    lastBake_ = stats;
    // Sent last, so that listeners find the new tiles and lastBake_ in place. An empty mesh that
    // stays empty sends nothing.
    if (hadTiles || !tiles_.empty()) meshChanged_.Invoke();
    return ok;
}

// Bakes only the tiles that changed bounds touch, or everything when there is no valid mesh to
// build on. With nothing changed it still refreshes lastBake_, with zero tiles built, and sends no
// event.
bool NavWorld::Rebake() {
    if (!baked_ || fullBakeNeeded_ || !mesh_) return BakeAll();
    auto start = std::chrono::steady_clock::now();
    NavBakeStats stats;
    bool ok = true;
    if (!dirty_.empty()) {
        // A set, so a tile touched by several changes is baked once.
        std::unordered_set<TileKey> keys;
        for (const NavBounds& b : dirty_) TilesTouching(b, keys);
        dirty_.clear();
        ok = BakeTiles(keys, stats);
    }
    stats.tilesInMesh = static_cast<int>(tiles_.size());
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    lastBake_ = stats;
    // Failed tiles count as a change too, because their previous surface has already been taken
    // out.
    if (stats.tilesBuilt + stats.tilesRemoved + stats.tilesFailed > 0) meshChanged_.Invoke();
    return ok;
}

// Works in three steps: collect the boxes near each tile, build the tile data in parallel, then
// swap the results into the mesh one at a time. Returns false if any tile failed, though the
// others are still put in place.
bool NavWorld::BakeTiles(const std::unordered_set<TileKey>& keySet, NavBakeStats& stats) {
    struct Entry {
        const NavBox* box;
        NavBounds bounds;
    };
    std::vector<Entry> all;
    all.reserve(sources_.size());
    // Bounds are computed once per source here, not once per tile. The pointers lead into
    // sources_, which must not change until the helpers have joined.
    for (const auto& [id, box] : sources_) all.push_back({&box, BoundsOf(box)});

    struct Job {
        int x = 0, z = 0;
        std::vector<const NavBox*> near;
        NavTileData data;
        bool built = false;
    };
    // Sorted, so a bake adds tiles in the same order every run and references repeat.
    std::vector<TileKey> keys(keySet.begin(), keySet.end());
    std::sort(keys.begin(), keys.end());
    // Sized once and never grown, so each thread can write to its own job while others work on
    // theirs.
    std::vector<Job> jobs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        Job& job = jobs[i];
        job.x = static_cast<int>(keys[i] >> 32);
        job.z = static_cast<int>(keys[i] & 0xffffffff);
        const NavBounds region = builder_->BuildRegion(job.x, job.z);
        for (const Entry& e : all)
            if (e.bounds.OverlapsXZ(region)) job.near.push_back(e.box);
    }

    // Tiles bake independently (the builder only reads the sources); they enter the mesh one by
    // one on this thread afterwards, in key order.
    std::atomic<size_t> next{0};
    // The atomic counter gives each index to exactly one thread, and a thread that finishes early
    // simply takes the next tile.
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            jobs[i].built = builder_->Build(jobs[i].x, jobs[i].z, jobs[i].near, jobs[i].data);
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
    size_t threads = settings_.bakeThreads > 0 ? static_cast<size_t>(settings_.bakeThreads)
                                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    threads = std::min(threads, jobs.size());
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: 4 threads mean 3 helpers. With no jobs,
    // `threads` is 0 and no helper starts.
    for (size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread takes what is left
        }
    }
    work();
    // The helpers use this function's locals by reference, and their results may be read only once
    // they have finished.
    for (std::thread& t : helpers) t.join();

    bool ok = true;
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        for (const LogMessage& m : job.data.messages) Log::Write(m.type, m.text);
        if (!job.built && job.data.messages.empty())
            Log::Error("NavWorld: tile (" + std::to_string(job.x) + ", " + std::to_string(job.z) + ") failed to bake");
        // The old tile goes before the result is looked at, as Detour refuses to add a tile where
        // one already sits. A tile that fails to build therefore leaves a gap, not its outdated
        // surface.
        const bool existed = tiles_.erase(keys[i]) > 0;
        if (existed) mesh_->removeTile(mesh_->getTileRefAt(job.x, job.z, 0), nullptr, nullptr);
        if (!job.built) {
            ok = false;
            ++stats.tilesFailed;
            continue;
        }
        if (job.data.Empty()) {
            if (existed) ++stats.tilesRemoved;
            continue;
        }
        // DT_TILE_FREE_DATA makes the mesh the owner of the bytes, but only if the call succeeds.
        // Until the release below, the unique_ptr still owns them and frees them on the failure
        // path.
        dtStatus status = mesh_->addTile(job.data.data.get(), job.data.size, DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(status)) {
            Log::Error("NavWorld: tile (" + std::to_string(job.x) + ", " + std::to_string(job.z) +
                       ") does not fit the mesh (maxTiles " + std::to_string(settings_.maxTiles) + " reached?)");
            ok = false;
            ++stats.tilesFailed;
            continue;
        }
        (void)job.data.data.release();  // the mesh frees it with the tile
        tiles_.insert(keys[i]);
        ++stats.tilesBuilt;
    }
    return ok;
}

// Finds the surface point nearest to `point` among polygons reached by the search box. `out` is
// written only on success.
bool NavWorld::Snap(Vec3 point, Vec3 halfExtents, NavPoint& out) const {
    if (!mesh_ || tiles_.empty() || !Finite(point) || !Finite(halfExtents)) return false;
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Success with a zero reference means nothing was found.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, filter_.get(), &ref, nearest)) || ref == 0)
        return false;
    out.position = {nearest[0], nearest[1], nearest[2]};
    out.polygon = ref;
    return true;
}

bool NavWorld::FindNearestPoint(Vec3 point, Vec3 halfExtents, NavPoint& out) const {
    return Snap(point, halfExtents, out);
}

bool NavWorld::SamplePosition(Vec3 point, float maxDistance, NavPoint& out) const {
    // Written as a negation so that NaN is refused along with negative distances. Infinity gets
    // past this test, but Snap turns down the extents made from it.
    if (!(maxDistance >= 0)) return false;
    // The baked surface can lie up to one cell height above the real floor, so a point on the
    // floor needs that much extra reach.
    const float vertical = maxDistance + settings_.cellHeight;
    NavPoint found;
    if (!Snap(point, {maxDistance, vertical, maxDistance}, found)) return false;
    const float dx = found.position.x - point.x, dz = found.position.z - point.z;
    const float slack = 1e-4f;  // rounding of the nearest point
    // The search box has corners that a circle does not. With maxDistance 0.1, a point 0.09 away
    // on both x and z lies inside the box but is about 0.127 away, and is refused.
    if (dx * dx + dz * dz > (maxDistance + slack) * (maxDistance + slack)) return false;
    if (std::fabs(found.position.y - point.y) > vertical + slack) return false;
    out = found;
    return true;
}

bool NavWorld::IsOnMesh(Vec3 point, float maxDistance) const {
    NavPoint unused;
    return SamplePosition(point, maxDistance, unused);
}

// Finds a corridor of polygons first, then pulls a straight line through it to get the corners.
// `corners` is emptied at the start and filled only at the end, so it is empty whenever the result
// is Invalid.
NavPathStatus NavWorld::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    NavPoint start, end;
    if (!Snap(from, settings_.snapHalfExtents, start) || !Snap(to, settings_.snapHalfExtents, end))
        return NavPathStatus::Invalid;
    const float s[3] = {start.position.x, start.position.y, start.position.z};
    float e[3] = {end.position.x, end.position.y, end.position.z};
    std::vector<dtPolyRef> path(static_cast<size_t>(settings_.maxPathPolygons));
    int count = 0;
    dtStatus status = query_->findPath(start.polygon, end.polygon, s, e, filter_.get(), path.data(), &count,
                                       settings_.maxPathPolygons);
    if (dtStatusFailed(status) || count == 0) return NavPathStatus::Invalid;
    // When the goal cannot be reached, or the search runs out of nodes or path room, Detour
    // returns a corridor that stops short. The end is then moved onto the last polygon reached, so
    // the corners stay within the corridor.
    const bool partial = path[static_cast<size_t>(count - 1)] != end.polygon;
    if (partial) query_->closestPointOnPoly(path[static_cast<size_t>(count - 1)], e, e, nullptr);

    // Leaves room for the start and end points on top of the corridor's own corners.
    const int maxCorners = settings_.maxPathPolygons + 2;
    std::vector<float> points(static_cast<size_t>(maxCorners) * 3);
    int n = 0;
    if (dtStatusFailed(query_->findStraightPath(s, e, path.data(), count, points.data(), nullptr, nullptr, &n,
                                                maxCorners)))
        return NavPathStatus::Invalid;
    corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float* p = &points[static_cast<size_t>(i) * 3];
        corners.push_back({p[0], p[1], p[2]});
    }
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// Moves from the snapped start, not from `from` itself, and slides along the surface's edges
// instead of crossing them.
bool NavWorld::MoveAlongSurface(Vec3 from, Vec3 offset, Vec3& out) const {
    NavPoint start;
    if (!Snap(from, settings_.snapHalfExtents, start)) return false;
    const float s[3] = {start.position.x, start.position.y, start.position.z};
    const Vec3 target = start.position + offset;
    const float e[3] = {target.x, target.y, target.z};
    constexpr int kMaxVisited = 32;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    float result[3];
    if (dtStatusFailed(query_->moveAlongSurface(start.polygon, s, e, filter_.get(), result, visited, &nvisited,
                                                kMaxVisited)) ||
        nvisited == 0)
        return false;
    // moveAlongSurface does not fit the result's height to the surface, so it is looked up on the
    // last polygon visited. If that lookup fails, h keeps the unadjusted height.
    float h = result[1];
    query_->getPolyHeight(visited[nvisited - 1], result, &h);
    out = {result[0], h, result[2]};
    return true;
}

// The return value only says whether the ray could be cast; whether something blocked it is in
// hit.hit. `hit` is reset first, so a failed call leaves no earlier result in it.
bool NavWorld::Raycast(Vec3 from, Vec3 to, NavRaycastHit& hit) const {
    hit = {};
    NavPoint start;
    if (!Snap(from, settings_.snapHalfExtents, start)) return false;
    const float s[3] = {start.position.x, start.position.y, start.position.z};
    const float e[3] = {to.x, to.y, to.z};
    float t = 0, normal[3] = {0, 0, 0};
    std::vector<dtPolyRef> path(static_cast<size_t>(settings_.maxPathPolygons));
    int count = 0;
    if (dtStatusFailed(query_->raycast(start.polygon, s, e, filter_.get(), &t, normal, path.data(), &count,
                                       settings_.maxPathPolygons)))
        return false;
    // No hit reads as t = FLT_MAX.
    hit.hit = t <= 1.0f;
    hit.fraction = hit.hit ? t : 1.0f;
    // The fraction runs from the snapped start to `to`: from x = 0 to x = 8, a fraction of 0.25
    // gives x = 2. The ray is traced in x and z only, so the interpolated height is replaced by
    // that of the last polygon crossed where it can be found.
    Vec3 p = Lerp(start.position, to, hit.fraction);
    if (count > 0) {
        const float q[3] = {p.x, p.y, p.z};
        float h = p.y;
        if (dtStatusSucceed(query_->getPolyHeight(path[static_cast<size_t>(count - 1)], q, &h))) p.y = h;
    }
    hit.position = p;
    hit.normal = hit.hit ? Vec3{normal[0], normal[1], normal[2]} : Vec3{};
    return true;
}

}  // namespace engine
