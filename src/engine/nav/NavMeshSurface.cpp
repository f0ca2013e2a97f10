/*
 * Owns the single navigation world and crowd, and feeds the world with boxes gathered from the
 * scene. Both are created on first use and replaced if the engine no longer has the system that
 * steps the agents. BuildNavMesh() compares the boxes it finds with those recorded at the previous
 * build, passes on only the differences, then bakes.
 */
#include "engine/nav/NavMeshSurface.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

// The crowd refers to the world, so it is declared after it: members are destroyed in reverse
// order, and the crowd goes first.
struct NavState {
    std::unique_ptr<NavWorld> world;
    std::unique_ptr<NavCrowd> crowd;
    Engine::SystemId system = 0;
    std::uint64_t checkedAt = ~std::uint64_t{0};  // Engine::SystemRemovals() when last found there
    // Geometry sources by the collider or obstacle they came from.
    std::map<std::uint64_t, std::pair<NavSourceId, NavBox>> sources;
};

NavState& State() {
    static NavState state;
    return state;
}

// Agents ask for the crowd many times a frame: the system list is searched again only after a
// system was removed.
NavState& Ready() {
    NavState& s = State();
    const Engine& engine = Engine::Get();
    if (s.world && s.checkedAt == engine.SystemRemovals()) return s;
    // A changed removal count may concern some other system, so ours is looked up before anything
    // is replaced. Install() destroys the old world and crowd, so don't hold references to them
    // across calls.
    if (!s.world || s.system == 0 || !engine.HasSystem(s.system)) NavMesh::Install();
    s.checkedAt = engine.SystemRemovals();
    return s;
}

// Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002. A
// new object with the same index but another generation is thus a different source.
std::uint64_t KeyOf(const Object& o) { return (std::uint64_t{o.handle().index} << 32) | o.handle().generation; }

NavBox BoxOf(const Transform& t, Vec3 center, Vec3 size, NavSourceKind kind) {
    Vec3 scale = t.lossyScale();
    // A mirrored scale makes the half size negative, hence the fabs below: size 2 at scale -3
    // gives -3, stored as 3.
    Vec3 half = Scale(size, scale) * 0.5f;
    return {kind, t.TransformPoint(center), {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}, t.rotation()};
}

bool Same(const NavBox& a, const NavBox& b) {
    return a.kind == b.kind && a.center == b.center && a.halfExtents == b.halfExtents && a.rotation == b.rotation;
}

}  // namespace

void NavMesh::Install() {
    NavState& s = State();
    // The crowd must go before the world it refers to is replaced. The recorded source ids belong
    // to the old world and are dropped with it.
    s.crowd.reset();
    s.sources.clear();
    s.world = std::make_unique<NavWorld>();
    s.crowd = std::make_unique<NavCrowd>(*s.world);
    s.system = Engine::Get().AddSystem(Phase::AfterUpdate, "agents", [] { NavMeshAgent::StepAll(Time::deltaTime()); });
}

NavWorld& NavMesh::world() { return *Ready().world; }
NavCrowd& NavMesh::crowd() { return *Ready().crowd; }

bool NavMesh::SamplePosition(Vec3 point, NavMeshHit& hit, float maxDistance) {
    NavPoint p;
    // Cleared first, so a miss never leaves an earlier result in `hit`.
    hit = {};
    if (!world().SamplePosition(point, maxDistance, p)) return false;
    hit = {p.position, Distance(point, p.position), true};
    return true;
}

void NavMeshSurface::Describe(ComponentType& t) { t.Method("BuildNavMesh", &NavMeshSurface::BuildNavMesh); }

void NavMeshSurface::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "layerMask", layerMask);
    State(v, "bakeCount", bakes_);
}

// Works on the whole scene, not just on this component's object. A box keeps its source id from
// build to build as long as its component is still wanted.
void NavMeshSurface::BuildNavMesh() {
    NavState& s = Ready();
    NavWorld& w = *s.world;
    std::map<std::uint64_t, NavBox> wanted;
    Engine& e = Engine::Get();
    for (BoxCollider* c : e.FindObjectsOfType<BoxCollider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        GameObject& o = c->gameObject();
        // The mask keeps the shift within 0 to 31: layer 3 tests bit value 8, and layer 33 wraps
        // to layer 1.
        if ((static_cast<std::uint32_t>(layerMask) & (1u << (o.layer() & 31))) == 0) continue;
        bool obstacle = o.GetComponent<NavMeshObstacle>() != nullptr;
        wanted[KeyOf(*c)] = BoxOf(o.transform(), c->center, c->size,
                                  obstacle ? NavSourceKind::Obstacle : NavSourceKind::Walkable);
    }
    for (NavMeshObstacle* ob : e.FindObjectsOfType<NavMeshObstacle>()) {
        // An obstacle sharing its object with a BoxCollider is left to the loop above, which uses
        // the collider's box; adding it here would enter the object twice.
        if (!ob->isActiveAndEnabled() || ob->gameObject().GetComponent<BoxCollider>() != nullptr) continue;
        wanted[KeyOf(*ob)] = BoxOf(ob->transform(), ob->center, ob->size, NavSourceKind::Obstacle);
    }
    for (auto it = s.sources.begin(); it != s.sources.end();) {
        if (!wanted.contains(it->first)) {
            w.RemoveSource(it->second.first);
            it = s.sources.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, box] : wanted) {
        auto it = s.sources.find(key);
        if (it == s.sources.end()) {
            // A refused box is not recorded, so the next build offers it again.
            if (NavSourceId id = w.AddSource(box)) s.sources[key] = {id, box};
        } else if (!Same(it->second.second, box)) {
            w.UpdateSource(it->second.first, box);
            it->second.second = box;
        }
    }
    // The first build bakes everything; once baked, Rebake() takes up the source changes made
    // above.
    bool ok = w.IsBaked() ? w.Rebake() : w.BakeAll();
    if (!ok) Log::Warning("The walkable area could not be baked completely");
    // Counts attempts, including bakes that ended in the warning.
    ++bakes_;
}

void NavMeshObstacle::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "center", center);
    Field(v, "size", size);
}

void RegisterNavTypes() { TypeRegistry::RegisterAll<NavMeshSurface, NavMeshObstacle, NavMeshAgent>(); }

}  // namespace engine
