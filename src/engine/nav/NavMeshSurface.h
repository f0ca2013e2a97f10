#pragma once
// The scene's walkable area.
//
// The surface is baked from the solid box colliders of the active scene: every enabled,
// non-trigger BoxCollider whose layer is in `layerMask` is walkable geometry (its top is floor
// when reachable; its body blocks what lies beneath), and objects that carry a NavMeshObstacle
// are cut out with the agents' clearance. BuildNavMesh() bakes synchronously: the first time
// whole, then only the tiles that changed geometry touches.
#include <cstdint>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavWorld.h"

namespace engine {

class NavMeshSurface final : public Component {
    MANSION_COMPONENT(NavMeshSurface, Component)

public:
    static void Describe(ComponentType& t);
    void Fields(FieldVisitor& v) override;
    void BuildNavMesh();
    int bakeCount() const { return bakes_; }

    int layerMask = -1;  // layers whose box colliders count as geometry

private:
    int bakes_ = 0;
};

// Marks its object's box (its BoxCollider, else `size` around its position) as cut out.
class NavMeshObstacle final : public Component {
    MANSION_COMPONENT(NavMeshObstacle, Component)

public:
    void Fields(FieldVisitor& v) override;
    Vec3 center;
    Vec3 size = Vec3::One();  // [Units: m, local] used when the object has no BoxCollider
};

struct NavMeshHit {
    Vec3 position;
    float distance = 0;
    bool hit = false;
};

// Queries on the scene's walkable area, and the agents' frame step.
class NavMesh {
public:
    // After Engine::Reset: a fresh, empty walkable area; agents advance in Phase::AfterUpdate.
    static void Install();
    static NavWorld& world();
    static NavCrowd& crowd();
    // The nearest point of the surface within maxDistance [m] of `point`.
    static bool SamplePosition(Vec3 point, NavMeshHit& hit, float maxDistance);
};

void RegisterNavTypes();

}  // namespace engine
