#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Corners looked at for steering; enough to see the end of the path while braking for it.
constexpr int kSteerCorners = 4;
// Closer than this to the end of its path an agent has arrived. [Units: m]
constexpr float kArriveTolerance = 0.01f;

std::string Text(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

Vec3 ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

bool CheckParams(const char* where, const NavAgentParams& p) {
    auto bad = [where](const char* what) {
        Log::Error(std::string(where) + ": " + what);
        return false;
    };
    if (!std::isfinite(p.radius) || p.radius < 0) return bad("radius must be finite and >= 0 m");
    if (!std::isfinite(p.speed) || p.speed < 0) return bad("speed must be finite and >= 0 m/s");
    if (!std::isfinite(p.acceleration) || p.acceleration <= 0)
        return bad("acceleration must be finite and > 0 m/s²");
    if (!std::isfinite(p.stoppingDistance) || p.stoppingDistance < 0)
        return bad("stoppingDistance must be finite and >= 0 m");
    return true;
}

}  // namespace

struct NavCrowd::Agent {
    NavAgentId id;
    std::size_t dense = 0;  // index in agents_
    NavAgentParams params;
    Vec3 position;
    Vec3 velocity;
    Vec3 destination;
    dtPathCorridor corridor;  // first polygon is the one under the agent; the path when routing
    int pathCapacity = 0;
    bool onMesh = false;
    bool warned = false;   // the off-surface warning was logged for this stay off the surface
    bool routing = false;  // the corridor holds a planned path to follow
    bool pending = false;
    std::uint32_t serial = 0;  // of the latest path request; older queued requests are stale
    NavPathStatus status = NavPathStatus::Invalid;

    // Kept current by Refresh() after every change of position or path: the next corners and
    // the length of the path from here to its end.
    float corners[kSteerCorners * 3] = {};
    unsigned char cornerFlags[kSteerCorners] = {};
    int cornerCount = 0;
    float remaining = 0;  // [Units: m]
    // The whole path as last measured, with each corner's distance to the end: past the
    // steering corners the remaining length is looked up here instead of measured every frame.
    std::vector<Vec3> route;
    std::vector<float> routeTail;
    std::size_t routeAt = 0;
    // What makes the corners above hold for other positions too; see KeepCorners().
    struct CornerProof {
        bool valid = false;
        std::uint64_t generation = 0;  // of the surface the corners were pulled on
        std::vector<dtPolyRef> path;
        float target[3] = {};
        std::vector<float> points;  // every point the string pulling can reach, xyz each
        float portal[6] = {};       // the first portal's ends, left then right
        float firstPolygon[DT_VERTS_PER_POLYGON * 3] = {};  // corners of the polygon underfoot
        int firstCorners = 0;
        std::vector<std::uint8_t> signature;  // the position's tests against points
    } proof;
};

NavCrowd::NavCrowd(NavWorld& world) : world_(world), query_(dtAllocNavMeshQuery(), &dtFreeNavMeshQuery) {
    meshChanged_ = world_.meshChanged().Subscribe([this] { OnMeshChanged(); });
    Attach();
}

NavCrowd::~NavCrowd() = default;

void NavCrowd::Attach() {
    attachedMesh_ = world_.detourMesh();
    if (attachedMesh_ && query_) query_->init(attachedMesh_, world_.settings().maxSearchNodes);
}

NavCrowd::Agent* NavCrowd::Find(NavAgentId id) {
    return const_cast<Agent*>(std::as_const(*this).Find(id));
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
    if (!id || id.slot >= slots_.size()) return nullptr;
    const Agent* a = slots_[id.slot];
    return a && a->id.value == id.value ? a : nullptr;
}

NavAgentId NavCrowd::AddAgent(Vec3 position, const NavAgentParams& params) {
    if (!CheckParams("NavCrowd.AddAgent", params)) return {};
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        Log::Error("NavCrowd.AddAgent: position must be finite, got " + Text(position));
        return {};
    }
    auto agent = std::make_unique<Agent>();
    agent->pathCapacity = world_.settings().maxPathPolygons;
    if (!query_ || !agent->corridor.init(agent->pathCapacity)) {
        Log::Error("NavCrowd.AddAgent: out of memory");
        return {};
    }
    std::uint32_t slot = 0;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(nullptr);
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    agent->id = NavAgentId{nextId_++, slot};
    agent->params = params;
    agent->dense = agents_.size();
    Agent& a = *agent;
    slots_[slot] = &a;
    agents_.push_back(std::move(agent));
    // Before the first bake being off the surface is expected and not worth a warning.
    if (!Land(a, position) && world_.IsBaked()) WarnOffMesh(a, "placed");
    return a.id;
}

bool NavCrowd::RemoveAgent(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.RemoveAgent: no agent " + std::to_string(id.value));
        return false;
    }
    const std::size_t i = a->dense;
    slots_[a->id.slot] = nullptr;
    freeSlots_.push_back(a->id.slot);
    if (i + 1 != agents_.size()) {
        agents_[i] = std::move(agents_.back());
        agents_[i]->dense = i;
    }
    agents_.pop_back();
    return true;
}

bool NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.SetParams: no agent " + std::to_string(id.value));
        return false;
    }
    if (!CheckParams("NavCrowd.SetParams", params)) return false;
    a->params = params;
    return true;
}

const NavAgentParams* NavCrowd::Params(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? &a->params : nullptr;
}

bool NavCrowd::SetSpeed(NavAgentId id, float speed) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.SetSpeed: no agent " + std::to_string(id.value));
        return false;
    }
    NavAgentParams p = a->params;
    p.speed = speed;
    if (!CheckParams("NavCrowd.SetSpeed", p)) return false;
    a->params = p;
    return true;
}

void NavCrowd::SetPlansPerUpdate(int plans) {
    if (plans < 1) {
        Log::Error("NavCrowd.SetPlansPerUpdate: must be >= 1, got " + std::to_string(plans));
        return;
    }
    plansPerUpdate_ = plans;
}

bool NavCrowd::Land(Agent& a, Vec3 position) {
    NavPoint p;
    a.routing = false;
    a.pending = false;
    a.velocity = {};
    a.route.clear();
    Refresh(a);
    if (attachedMesh_ && world_.FindNearestPoint(position, world_.settings().snapHalfExtents, p)) {
        const float pos[3] = {p.position.x, p.position.y, p.position.z};
        a.corridor.reset(p.polygon, pos);
        a.position = p.position;
        a.onMesh = true;
        a.warned = false;
        return true;
    }
    const float pos[3] = {position.x, position.y, position.z};
    a.corridor.reset(0, pos);
    a.position = position;
    a.onMesh = false;
    return false;
}

void NavCrowd::WarnOffMesh(Agent& a, const char* what) {
    if (a.warned) return;
    a.warned = true;
    Log::Warning("NavCrowd: agent " + std::to_string(a.id.value) + " at " + Text(a.position) +
                 " is off the walkable surface and stands still (" + what + ")");
}

void NavCrowd::Queue(Agent& a) {
    a.pending = true;
    ++a.serial;
    requests_.emplace_back(a.id, a.serial);
}

bool NavCrowd::SetDestination(NavAgentId id, Vec3 destination) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.SetDestination: no agent " + std::to_string(id.value));
        return false;
    }
    if (!a->onMesh) {
        WarnOffMesh(*a, "given a destination");
        return false;
    }
    NavPoint end;
    if (!world_.FindNearestPoint(destination, world_.settings().snapHalfExtents, end)) return false;
    a->destination = end.position;
    Queue(*a);
    return true;
}

bool NavCrowd::ResetPath(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.ResetPath: no agent " + std::to_string(id.value));
        return false;
    }
    a->routing = false;
    a->pending = false;
    ++a->serial;
    a->velocity = {};
    a->route.clear();
    if (a->onMesh) {
        const float pos[3] = {a->position.x, a->position.y, a->position.z};
        a->corridor.reset(a->corridor.getFirstPoly(), pos);
    }
    Refresh(*a);
    return true;
}

bool NavCrowd::MoveTo(Agent& a, Vec3 target) {
    const float t[3] = {target.x, target.y, target.z};
    if (!a.corridor.movePosition(t, query_.get(), &world_.walkFilter())) return false;
    a.position = ToVec(a.corridor.getPos());
    Refresh(a);
    return true;
}

bool NavCrowd::Move(NavAgentId id, Vec3 offset) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.Move: no agent " + std::to_string(id.value));
        return false;
    }
    if (!a->onMesh) {
        WarnOffMesh(*a, "moved");
        return false;
    }
    if (!MoveTo(*a, a->position + offset)) return false;
    // Without a path the corridor is only the polygon underfoot; moving strings the polygons
    // crossed onto it, which would read as a path back to the start.
    if (!a->routing) a->corridor.reset(a->corridor.getFirstPoly(), a->corridor.getPos());
    return true;
}

bool NavCrowd::Warp(NavAgentId id, Vec3 position) {
    Agent* a = Find(id);
    if (!a) {
        Log::Error("NavCrowd.Warp: no agent " + std::to_string(id.value));
        return false;
    }
    const bool hadDestination = a->routing || a->pending;
    if (!Land(*a, position)) {
        WarnOffMesh(*a, "warped");
        return false;
    }
    if (hadDestination) Queue(*a);
    return true;
}

void NavCrowd::Plan(Agent& a) {
    a.pending = false;
    a.route.clear();
    NavPoint end;
    const dtPolyRef start = a.corridor.getFirstPoly();
    pathScratch_.resize(static_cast<size_t>(a.pathCapacity));
    std::vector<dtPolyRef>& path = pathScratch_;
    int count = 0;
    const float s[3] = {a.position.x, a.position.y, a.position.z};
    bool found = world_.FindNearestPoint(a.destination, world_.settings().snapHalfExtents, end);
    float e[3] = {end.position.x, end.position.y, end.position.z};
    if (found) {
        dtStatus status = query_->findPath(start, end.polygon, s, e, &world_.walkFilter(), path.data(),
                                           &count, a.pathCapacity);
        found = dtStatusSucceed(status) && count > 0;
    }
    if (!found) {
        a.routing = false;
        a.status = NavPathStatus::Invalid;
        a.corridor.reset(start, s);
        Refresh(a);
        return;
    }
    const dtPolyRef last = path[static_cast<size_t>(count - 1)];
    const bool partial = last != end.polygon;
    if (partial) query_->closestPointOnPoly(last, e, e, nullptr);
    a.corridor.setCorridor(e, path.data(), count);
    a.routing = true;
    a.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    Refresh(a);
}

void NavCrowd::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0) {
        Log::Error("NavCrowd.Update: dt must be finite and >= 0 s");
        return;
    }
    int plans = 0;
    while (!requests_.empty() && plans < plansPerUpdate_) {
        auto [id, serial] = requests_.front();
        requests_.pop_front();
        Agent* a = Find(id);
        if (!a || !a->pending || a->serial != serial || !a->onMesh) continue;
        Plan(*a);
        ++plans;
    }
    if (dt == 0) return;
    for (auto& a : agents_) Step(*a, dt);
}

void NavCrowd::Step(Agent& a, float dt) {
    const int n = a.cornerCount;
    if (!a.onMesh || !a.routing || n == 0) {  // n == 0: standing on the end of the path
        a.velocity = {};
        return;
    }
    const bool endInView = (a.cornerFlags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    const float toEnd = a.remaining;
    const float stop = a.params.stoppingDistance;
    if (endInView && !a.pending && toEnd <= stop + kArriveTolerance) {
        if (toEnd > kArriveTolerance && stop <= kArriveTolerance) MoveTo(a, ToVec(a.corridor.getTarget()));
        a.velocity = {};
        return;
    }

    const Vec3 corner = ToVec(a.corners);
    const Vec3 dir = Flat(corner - a.position).Normalized();
    float desiredSpeed = a.params.speed;
    if (endInView && a.params.autoBraking)
        desiredSpeed =
            std::min(desiredSpeed, std::sqrt(2.0f * a.params.acceleration * std::max(0.0f, toEnd - stop)));
    Vec3 change = dir * desiredSpeed - a.velocity;
    const float maxChange = a.params.acceleration * dt;
    if (change.Length() > maxChange) change = change.Normalized() * maxChange;
    Vec3 step = (a.velocity + change) * dt;
    // Never past the end: the last leg ends where the agent is to stop.
    if (endInView && n == 1) {
        const float left = std::max(0.0f, toEnd - stop);
        if (step.Length() >= left) step = dir * left;
    }
    const Vec3 before = a.position;
    if (!MoveTo(a, a.position + step)) {
        a.velocity = {};
        return;
    }
    a.velocity = Flat(a.position - before) / dt;
}

void NavCrowd::Refresh(Agent& a) {
    if (!a.onMesh || !a.routing) {
        a.cornerCount = 0;
        a.remaining = 0;
        a.proof.valid = false;
        return;
    }
    if (!KeepCorners(a)) {
        dtPolyRef polys[kSteerCorners];
        a.cornerCount = a.corridor.findCorners(a.corners, a.cornerFlags, polys, kSteerCorners, query_.get(),
                                               &world_.walkFilter());
        Prove(a);
    }
    const int n = a.cornerCount;
    float total = 0;
    Vec3 from = a.position;
    for (int i = 0; i < n; ++i) {
        Vec3 c = ToVec(&a.corners[static_cast<std::size_t>(i) * 3]);
        total += Distance(from, c);
        from = c;
    }
    if (n > 0 && !(a.cornerFlags[n - 1] & DT_STRAIGHTPATH_END)) total += LengthFrom(a, from);
    a.remaining = total;
}

// Pulling the string through the corridor (findCorners) touches the agent's position only in a
// few tests: the sign of the triangle it spans with two portal ends, whether it equals a portal
// end or lies within the pruning distance of one, and how close it is to the first portal.
// Everything else the pulling computes is a copy of a portal end or of the clamped target. So
// when a new position gives every one of those tests the same outcome, over every pair of points
// the pulling can reach, the corners are the very same; walking agents keep them for all but the
// frames where they round a corner or enter another polygon.
namespace {

// Past this many points the tests cost more than pulling the string again.
constexpr std::size_t kMaxProofPoints = 40;
// Outcomes of the pair tests are packed four to a byte.
constexpr std::size_t kMaxTests = kMaxProofPoints * (kMaxProofPoints / 4 + 2) + 1;

// Writes the outcome of every test the string pulling can make of `pos` to `out`, in a fixed
// order; returns how many bytes.
std::size_t Tests(const float* pos, const std::vector<float>& points, const float* portal, bool hasPortal,
                  std::uint8_t* out) {
    static const float kPruneDistanceSqr = dtSqr(0.01f);    // findCorners' own
    static const float kPortalDistanceSqr = dtSqr(0.001f);  // findStraightPath's start advance
    const std::size_t n = points.size() / 3;
    // The sides of the triangles from pos, formed as dtTriArea2D forms them; zeros past the last
    // point fill the last group of four with areas that are zero for every position.
    float dx[kMaxProofPoints + 4];
    float dz[kMaxProofPoints + 4];
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float* p = &points[i * 3];
        dx[i] = p[0] - pos[0];
        dz[i] = p[2] - pos[2];
        out[k++] = static_cast<std::uint8_t>((dtVequal(pos, p) ? 1 : 0) |
                                             (dtVdist2DSqr(p, pos) > kPruneDistanceSqr ? 2 : 0));
    }
    for (std::size_t i = n; i < n + 4; ++i) dx[i] = dz[i] = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // dtTriArea2D(pos, point i, point j) for four j at once, each lane the same products and
        // difference; the other order of a pair gives exactly the negated area, so one sign
        // covers both.
#if defined(__SSE2__)
        const __m128 zero = _mm_setzero_ps();
        const __m128 dxi = _mm_set1_ps(dx[i]);
        const __m128 dzi = _mm_set1_ps(dz[i]);
        for (std::size_t j = i + 1; j < n; j += 4) {
            const __m128 area =
                _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(dx + j), dzi), _mm_mul_ps(dxi, _mm_loadu_ps(dz + j)));
            const int positive = _mm_movemask_ps(_mm_cmpgt_ps(area, zero));
            const int negative = _mm_movemask_ps(_mm_cmplt_ps(area, zero));
            out[k++] = static_cast<std::uint8_t>(positive | (negative << 4));
        }
#else
        for (std::size_t j = i + 1; j < n; j += 4) {
            int positive = 0;
            int negative = 0;
            for (std::size_t lane = 0; lane < 4; ++lane) {
                const float area = dx[j + lane] * dz[i] - dx[i] * dz[j + lane];
                positive |= (area > 0.0f ? 1 : 0) << lane;
                negative |= (area < 0.0f ? 1 : 0) << lane;
            }
            out[k++] = static_cast<std::uint8_t>(positive | (negative << 4));
        }
#endif
    }
    if (hasPortal) {
        float t = 0;
        out[k++] = dtDistancePtSegSqr2D(pos, portal, portal + 3, t) < kPortalDistanceSqr ? 1 : 0;
    }
    return k;
}

bool SameBits(const float* a, const float* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

void AddPoint(std::vector<float>& points, const float* p) {
    for (std::size_t i = 0; i < points.size(); i += 3)
        if (SameBits(&points[i], p, 3)) return;
    points.insert(points.end(), p, p + 3);
}

// The ends of the portal from `from` into `to` as the pulling sees them; false where the step is
// not a plain walk from polygon to polygon (then nothing is kept).
bool PortalEnds(const dtNavMesh& mesh, dtPolyRef from, dtPolyRef to, float* left, float* right) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(from, &tile, &poly)) ||
        dtStatusFailed(mesh.getTileAndPolyByRef(to, &toTile, &toPoly)))
        return false;
    if (poly->getType() != DT_POLYTYPE_GROUND || toPoly->getType() != DT_POLYTYPE_GROUND) return false;
    for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtLink& link = tile->links[k];
        if (link.ref != to) continue;
        const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
        const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
        dtVcopy(left, v0);
        dtVcopy(right, v1);
        // Across a tile border the portal is the part of the edge both tiles share.
        if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
            const float s = 1.0f / 255.0f;
            dtVlerp(left, v0, v1, link.bmin * s);
            dtVlerp(right, v0, v1, link.bmax * s);
        }
        return true;
    }
    return false;
}

// The corners of polygon `ref` in order, as the clamping into it reads them.
bool CornersOf(const dtNavMesh& mesh, dtPolyRef ref, float* corners, int& count) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return false;
    count = poly->vertCount;
    for (int i = 0; i < count; ++i) dtVcopy(&corners[i * 3], &tile->verts[poly->verts[i] * 3]);
    return count > 0;
}

}  // namespace

void NavCrowd::Prove(Agent& a) {
    Agent::CornerProof& proof = a.proof;
    proof.valid = false;
    if (!attachedMesh_) return;
    const float* pos = a.corridor.getPos();
    const dtPolyRef* path = a.corridor.getPath();
    const int n = a.corridor.getPathCount();
    float start[3];
    // The pulling starts from the position clamped into the first polygon: it must be the position.
    if (n < 1 || dtStatusFailed(query_->closestPointOnPolyBoundary(path[0], pos, start)) ||
        !SameBits(start, pos, 3))
        return;
    proof.points.clear();
    for (int i = 0; i + 1 < n; ++i) {
        float left[3], right[3];
        if (!PortalEnds(*attachedMesh_, path[i], path[i + 1], left, right)) return;
        if (i == 0) {
            dtVcopy(proof.portal, left);
            dtVcopy(proof.portal + 3, right);
        }
        AddPoint(proof.points, left);
        AddPoint(proof.points, right);
        if (proof.points.size() > kMaxProofPoints * 3) return;
    }
    float end[3];
    if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[n - 1], a.corridor.getTarget(), end))) return;
    AddPoint(proof.points, end);
    if (proof.points.size() > kMaxProofPoints * 3) return;
    proof.path.assign(path, path + n);
    dtVcopy(proof.target, a.corridor.getTarget());
    proof.generation = meshGeneration_;
    if (!CornersOf(*attachedMesh_, path[0], proof.firstPolygon, proof.firstCorners)) return;
    std::uint8_t outcomes[kMaxTests];
    const std::size_t count = Tests(pos, proof.points, proof.portal, n > 1, outcomes);
    proof.signature.assign(outcomes, outcomes + count);
    proof.valid = true;
}

bool NavCrowd::KeepCorners(Agent& a) {
    const Agent::CornerProof& proof = a.proof;
    const int n = a.corridor.getPathCount();
    if (!proof.valid || proof.generation != meshGeneration_ ||
        static_cast<std::size_t>(n) != proof.path.size() ||
        !std::equal(proof.path.begin(), proof.path.end(), a.corridor.getPath()) ||
        !SameBits(proof.target, a.corridor.getTarget(), 3))
        return false;
    const float* pos = a.corridor.getPos();
    // The pulling clamps the position into the first polygon, and takes it as it is exactly when
    // its edge test finds it inside. That test's inside answer is the plain crossing test below,
    // the same comparisons on the same corners; only the edge distances, unused here, are left out.
    if (!dtPointInPolygon(pos, proof.firstPolygon, proof.firstCorners)) {
        // On the polygon's edge the clamping may still give the position itself.
        float start[3];
        if (dtStatusFailed(query_->closestPointOnPolyBoundary(proof.path[0], pos, start)) ||
            !SameBits(start, pos, 3))
            return false;
    }
    std::uint8_t outcomes[kMaxTests];
    const std::size_t count = Tests(pos, proof.points, proof.portal, n > 1, outcomes);
    return count == proof.signature.size() && std::memcmp(outcomes, proof.signature.data(), count) == 0;
}

float NavCrowd::LengthFrom(Agent& a, Vec3 corner) {
    auto lookUp = [&a, corner](std::size_t from) {
        for (std::size_t k = from; k < a.route.size(); ++k) {
            if ((a.route[k] - corner).SqrLength() < 1e-8f) {
                a.routeAt = k;
                return a.routeTail[k];
            }
        }
        return -1.0f;
    };
    float tail = lookUp(a.routeAt);
    if (tail >= 0) return tail;
    // Not on the route measured before (a new path, or the agent was pushed off its line):
    // measure the whole path from here once.
    const int maxCorners = a.pathCapacity + 2;
    scratch_.resize(static_cast<std::size_t>(maxCorners) * 3);
    int n = 0;
    query_->findStraightPath(a.corridor.getPos(), a.corridor.getTarget(), a.corridor.getPath(),
                             a.corridor.getPathCount(), scratch_.data(), nullptr, nullptr, &n, maxCorners);
    a.route.resize(static_cast<std::size_t>(n));
    a.routeTail.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        a.route[static_cast<std::size_t>(i)] = ToVec(&scratch_[static_cast<std::size_t>(i) * 3]);
    float sum = 0;
    for (int i = n - 1; i >= 0; --i) {
        const auto k = static_cast<std::size_t>(i);
        if (k + 1 < a.route.size()) sum += Distance(a.route[k], a.route[k + 1]);
        a.routeTail[k] = sum;
    }
    a.routeAt = 0;
    tail = lookUp(0);
    return tail >= 0 ? tail : Distance(corner, ToVec(a.corridor.getTarget()));
}

void NavCrowd::OnMeshChanged() {
    ++meshGeneration_;
    Attach();
    for (auto& ptr : agents_) {
        Agent& a = *ptr;
        const bool wanted = a.routing || a.pending;
        if (attachedMesh_ && a.onMesh && attachedMesh_->isValidPolyRef(a.corridor.getFirstPoly())) {
            // Still standing on an untouched tile; a path across rebuilt tiles is planned again,
            // walking on along its intact start meanwhile.
            if (a.routing && !a.corridor.isValid(a.pathCapacity, query_.get(), &world_.walkFilter())) {
                const float pos[3] = {a.position.x, a.position.y, a.position.z};
                a.corridor.trimInvalidPath(a.corridor.getFirstPoly(), pos, query_.get(),
                                           &world_.walkFilter());
                a.route.clear();
                Queue(a);
                Refresh(a);
            }
            continue;
        }
        const bool wasOn = a.onMesh;
        if (Land(a, a.position)) {
            if (wanted) Queue(a);
        } else if (wasOn) {
            WarnOffMesh(a, "its surface was rebaked away");
        }
    }
}

bool NavCrowd::IsOnNavMesh(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->onMesh;
}

Vec3 NavCrowd::Position(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? a->position : Vec3{};
}

Vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? a->velocity : Vec3{};
}

Vec3 NavCrowd::Destination(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a) return {};
    return a->routing || a->pending ? a->destination : a->position;
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->routing;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->pending;
}

NavPathStatus NavCrowd::PathStatus(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->routing ? a->status : NavPathStatus::Invalid;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a) return 0;
    if (a->pending) return std::numeric_limits<float>::infinity();
    return a->remaining;
}

}  // namespace engine
