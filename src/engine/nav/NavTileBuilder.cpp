#include "engine/nav/NavTileBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Polygon flag meaning "can be walked"; the query filters include it.
constexpr unsigned short kWalkFlag = 1;

// Recast reports its failures through the context. They are kept with the tile and logged by
// the caller on its own thread: tiles may bake on helper threads, and log listeners expect the
// main thread.
class LogContext final : public rcContext {
public:
    LogContext(int tileX, int tileZ, std::vector<LogMessage>& messages)
        : rcContext(true),
          where_("NavTileBuilder: tile (" + std::to_string(tileX) + ", " + std::to_string(tileZ) + "): "),
          messages_(messages) {
        enableTimer(false);
    }
    void Error(const std::string& text) { messages_.push_back({LogType::Error, where_ + text, {}}); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        messages_.push_back({category == RC_LOG_ERROR ? LogType::Error : LogType::Warning,
                             where_ + std::string(msg, static_cast<size_t>(len)), {}});
    }

private:
    std::string where_;
    std::vector<LogMessage>& messages_;
};

struct HeightfieldFree { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactFree { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContoursFree { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshFree { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailFree { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

// Faces of a box as corner indices in cyclic order, with the outward normal in box space.
struct Face {
    int corners[4];
    Vec3 normal;
};
constexpr Face kFaces[6] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
};

// Twelve triangles. Floor faces are told by the face's own normal rather than the triangle
// winding, so a zero-thickness slab still has a walkable top; rasterising ignores winding.
void AppendBox(const NavBox& box, float walkableCosine, std::vector<float>& verts,
               std::vector<int>& tris, std::vector<unsigned char>& areas) {
    Vec3 c[8];
    BoxCorners(box, c);
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
    Quat q = box.rotation.Normalized();
    for (const Face& f : kFaces) {
        Vec3 n = q * f.normal;
        unsigned char area = RC_NULL_AREA;
        if (box.kind == NavSourceKind::Walkable && n.y >= walkableCosine) area = RC_WALKABLE_AREA;
        const int* k = f.corners;
        tris.insert(tris.end(), {base + k[0], base + k[1], base + k[2], base + k[0], base + k[2], base + k[3]});
        areas.insert(areas.end(), {area, area});
    }
}

// Convex hull of the box's footprint (x, z), as Recast vertices with y = 0.
std::vector<float> FootprintHull(const NavBox& box) {
    Vec3 c[8];
    BoxCorners(box, c);
    std::vector<Vec2> p;
    p.reserve(8);
    for (const Vec3& v : c) p.push_back({v.x, v.z});
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> hull(16);
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    std::vector<float> out;
    for (size_t i = 0; i + 1 < k; ++i) out.insert(out.end(), {hull[i].x, 0.0f, hull[i].y});
    return out;
}

}  // namespace

void NavTileData::Free::operator()(unsigned char* p) const { dtFree(p); }

NavTileBuilder::NavTileBuilder(const NavSettings& settings)
    : settings_(settings),
      tileWidth_(static_cast<float>(settings.tileSize) * settings.cellSize),
      borderCells_(static_cast<int>(std::ceil(settings.agentRadius / settings.cellSize)) + 3) {
    borderWidth_ = static_cast<float>(borderCells_) * settings.cellSize;
}

NavBounds NavTileBuilder::BuildRegion(int tileX, int tileZ) const {
    NavBounds r;
    r.min = {static_cast<float>(tileX) * tileWidth_ - borderWidth_, -kMaxFloat,
             static_cast<float>(tileZ) * tileWidth_ - borderWidth_};
    r.max = {static_cast<float>(tileX + 1) * tileWidth_ + borderWidth_, kMaxFloat,
             static_cast<float>(tileZ + 1) * tileWidth_ + borderWidth_};
    return r;
}

bool NavTileBuilder::Build(int tileX, int tileZ, std::span<const NavBox* const> boxes,
                           NavTileData& out) const {
    out = {};
    const NavSettings& s = settings_;
    const NavBounds region = BuildRegion(tileX, tileZ);

    std::vector<const NavBox*> inside;
    bool anyWalkable = false;
    float minY = kMaxFloat, maxY = -kMaxFloat;
    for (const NavBox* box : boxes) {
        NavBounds b = BoundsOf(*box);
        if (!b.OverlapsXZ(region)) continue;
        inside.push_back(box);
        anyWalkable |= box->kind == NavSourceKind::Walkable;
        minY = std::min(minY, b.min.y);
        maxY = std::max(maxY, b.max.y);
    }
    if (!anyWalkable) return true;

    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    const int side = s.tileSize + 2 * borderCells_;

    // The vertical origin sits on a multiple of the cell height so that every tile quantises a
    // floor to the same height and neighbouring tiles meet without a step. Heights round up to
    // the next cell; the origin is raised by a hair so that a floor lying on the grid (y = 0)
    // is not pushed a whole cell up by float rounding.
    const float gridY = std::floor(minY / s.cellHeight) * s.cellHeight - s.cellHeight;
    float bmin[3] = {region.min.x, gridY + s.cellHeight * 0.01f, region.min.z};
    float bmax[3] = {region.max.x, maxY + s.agentHeight, region.max.z};

    LogContext ctx(tileX, tileZ, out.messages);
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, side, side, bmin, bmax, s.cellSize, s.cellHeight)) {
        ctx.Error("cannot allocate the height field");
        return false;
    }

    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    verts.reserve(inside.size() * 24);
    tris.reserve(inside.size() * 36);
    areas.reserve(inside.size() * 12);
    const float walkableCosine = std::cos(s.agentMaxSlope * kDeg2Rad);
    for (const NavBox* box : inside) AppendBox(*box, walkableCosine, verts, tris, areas);
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                              areas.data(), static_cast<int>(areas.size()), *solid, walkableClimb))
        return false;

    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf)) return false;
    solid.reset();

    // Obstacles are cut before the erosion, so the agent radius is kept from them as from walls.
    // Their rasterised faces already block tall obstacles; the cut also covers ones low enough
    // to be stepped onto.
    for (const NavBox* box : inside) {
        if (box->kind != NavSourceKind::Obstacle) continue;
        NavBounds b = BoundsOf(*box);
        std::vector<float> hull = FootprintHull(*box);
        if (hull.size() < 9) continue;  // a footprint without area cuts nothing
        rcMarkConvexPolyArea(&ctx, hull.data(), static_cast<int>(hull.size() / 3),
                             b.min.y - s.agentMaxClimb, b.max.y + s.cellHeight, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *chf)) return false;
    const int minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    const int mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    switch (s.partition) {
        case NavPartition::Layers:
            if (!rcBuildLayerRegions(&ctx, *chf, borderCells_, minRegionArea)) return false;
            break;
        case NavPartition::Watershed:
            if (!rcBuildDistanceField(&ctx, *chf) ||
                !rcBuildRegions(&ctx, *chf, borderCells_, minRegionArea, mergeRegionArea))
                return false;
            break;
        case NavPartition::Monotone:
            if (!rcBuildRegionsMonotone(&ctx, *chf, borderCells_, minRegionArea, mergeRegionArea)) return false;
            break;
    }

    std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
    const int maxEdgeCells = static_cast<int>(s.edgeMaxLength / s.cellSize);
    if (!contours || !rcBuildContours(&ctx, *chf, s.edgeMaxError, maxEdgeCells, *contours)) return false;
    if (contours->nconts == 0) return true;

    std::unique_ptr<rcPolyMesh, PolyMeshFree> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *mesh)) return false;
    if (mesh->npolys == 0) return true;
    const float sampleDistance = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, sampleDistance, s.cellHeight * s.detailMaxError, *detail))
        return false;

    if (mesh->npolys > s.maxPolygonsPerTile) {
        ctx.Error(std::to_string(mesh->npolys) + " polygons exceed maxPolygonsPerTile (" +
                  std::to_string(s.maxPolygonsPerTile) + "); lower tileSize or raise the limit");
        return false;
    }
    if (mesh->nverts >= 0xffff) {
        ctx.Error("too many vertices for one tile; lower tileSize");
        return false;
    }
    for (int i = 0; i < mesh->npolys; ++i)
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = mesh->verts;
    p.vertCount = mesh->nverts;
    p.polys = mesh->polys;
    p.polyAreas = mesh->areas;
    p.polyFlags = mesh->flags;
    p.polyCount = mesh->npolys;
    p.nvp = mesh->nvp;
    p.detailMeshes = detail->meshes;
    p.detailVerts = detail->verts;
    p.detailVertsCount = detail->nverts;
    p.detailTris = detail->tris;
    p.detailTriCount = detail->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tileX;
    p.tileY = tileZ;
    p.tileLayer = 0;
    rcVcopy(p.bmin, mesh->bmin);
    rcVcopy(p.bmax, mesh->bmax);
    p.cs = s.cellSize;
    p.ch = s.cellHeight;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        ctx.Error("cannot build the runtime tile data");
        return false;
    }
    out.data.reset(data);
    out.size = size;
    out.polygons = mesh->npolys;
    return true;
}

}  // namespace engine
