#pragma once
// The physical world: colliders, rigid bodies, trigger events, ray casts and overlap queries.
//
// It knows nothing of the engine's objects. The caller names each physical object by an opaque
// id of its own (a game object's instance id, a pointer cast to an integer) and sets its world
// placement; colliders get world-assigned ids that are never reused. Gameplay never sees Bullet:
// it lives behind this header.
//
// One fixed step, as the frame loop drives it:
//   1. the caller moves static and kinematic objects (SetPose) and feeds the gravity;
//   2. Step(fixedDt) integrates dynamic bodies and works out the trigger overlaps;
//   3. the caller reads movedObjects() / GetPose() back and drains TakeTriggerEvents().
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

using PhysicsObjectId = std::uint64_t;
using ColliderId = std::uint32_t;
inline constexpr ColliderId kNoCollider = 0;

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

// Dimensions are in the object's local space and get multiplied by its scale: a box by each
// axis, a sphere by the largest axis, a capsule's radius by the larger of x and z and its height
// by y. A collider has no rotation of its own; it turns with its object.
struct ColliderDef {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center;              // offset from the object's origin [units, local]
    Vec3 size = Vec3::One();  // box: full edge lengths [units], each > 0
    float radius = 0.5f;      // sphere and capsule [units], > 0
    float height = 2.0f;      // capsule: end to end along local y, caps included [units], >= 0;
                              // below 2 * radius it is a sphere
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;  // 0 .. kPhysicsLayerCount - 1; ray casts and queries filter by it, while
                    // trigger pairs and collisions ignore it
    bool operator==(const ColliderDef&) const = default;

    static ColliderDef Box(Vec3 center, Vec3 size, bool trigger = false);
    static ColliderDef Sphere(Vec3 center, float radius, bool trigger = false);
    static ColliderDef Capsule(Vec3 center, float radius, float height, bool trigger = false);
};

struct RigidBodyDef {
    bool isKinematic = false;  // moved by the caller; a dynamic body is moved by the world
    bool useGravity = true;
    float mass = 1.0f;  // [kg], > 0; matters only while dynamic
    Vec3 velocity;      // [units / second]

    static RigidBodyDef Kinematic();
    static RigidBodyDef Dynamic(Vec3 velocity = {}, bool useGravity = true, float mass = 1.0f);
};

struct PhysicsPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    bool operator==(const PhysicsPose&) const = default;
};

struct ColliderRef {
    PhysicsObjectId object = 0;
    ColliderId collider = kNoCollider;
    bool operator==(const ColliderRef&) const = default;
    bool operator<(const ColliderRef& o) const {
        return object != o.object ? object < o.object : collider < o.collider;
    }
};

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };
const char* TriggerPhaseName(TriggerPhase phase);

// One overlapping pair of colliders, a < b. A pair counts when at least one of the two is a
// trigger and at least one of the two objects has a rigid body (kinematic or dynamic); two
// colliders of the same object never pair. The hosting code delivers the event to both sides.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderRef a;
    ColliderRef b;
    bool operator==(const TriggerEvent&) const = default;
};

enum class QueryTriggers : std::uint8_t { Ignore, Hit };

struct RaycastHit {
    ColliderRef collider;
    Vec3 point;
    Vec3 normal;         // unit length, facing the ray's origin
    float distance = 0;  // from the origin along the ray [units]
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Gravity acts on dynamic bodies with useGravity; a new value applies from the next step.
    void SetGravity(Vec3 acceleration);  // [units / second^2]
    Vec3 gravity() const;

    // Objects. Without a rigid body an object's colliders are static (they may still be moved).
    bool AddObject(PhysicsObjectId id, const PhysicsPose& pose = {});
    // Removes its colliders and body too; their trigger pairs end with Exit events at once.
    bool RemoveObject(PhysicsObjectId id);
    bool HasObject(PhysicsObjectId id) const;
    // Moves the object now (queries see it at once). For a dynamic body this is a teleport;
    // setting the pose read back after a step is a no-op, so syncing every step is cheap.
    bool SetPose(PhysicsObjectId id, const PhysicsPose& pose);
    std::optional<PhysicsPose> GetPose(PhysicsObjectId id) const;

    // Colliders. Disabling or removing one ends its trigger pairs with Exit events appended to
    // the event buffer at once (before the next step's events). Any other change (shape, trigger
    // flag, layer, a body added or removed) is seen by the next step.
    ColliderId AddCollider(PhysicsObjectId object, const ColliderDef& def);
    bool RemoveCollider(ColliderId id);
    bool SetCollider(ColliderId id, const ColliderDef& def);
    bool SetColliderEnabled(ColliderId id, bool enabled);
    std::optional<ColliderDef> GetCollider(ColliderId id) const;
    std::optional<PhysicsObjectId> ColliderObject(ColliderId id) const;

    // Rigid bodies, one per object. A kinematic body's velocity is derived from the caller's
    // moves at each step, so setting it does not move the body. Turning a body kinematic stops it.
    bool AddRigidBody(PhysicsObjectId id, const RigidBodyDef& def = {});
    bool RemoveRigidBody(PhysicsObjectId id);
    bool HasRigidBody(PhysicsObjectId id) const;
    std::optional<RigidBodyDef> GetRigidBody(PhysicsObjectId id) const;
    bool SetKinematic(PhysicsObjectId id, bool kinematic);
    bool SetUseGravity(PhysicsObjectId id, bool useGravity);
    bool SetMass(PhysicsObjectId id, float mass);
    bool SetVelocity(PhysicsObjectId id, Vec3 velocity);
    std::optional<Vec3> GetVelocity(PhysicsObjectId id) const;

    // One fixed step [seconds], > 0. Dynamic bodies collide with every solid collider; then the
    // trigger overlaps are worked out exactly (touching counts) and compared with the last step:
    // the step appends its Exit events, then Enter, then Stay, each group sorted by (a, b).
    // A pair reports Enter on the step it begins, Stay on each later step, Exit when it ends.
    bool Step(float dt);
    // Dynamic bodies the last step moved, by id; read their poses back with GetPose. A body at
    // rest for a while falls asleep and is not listed until something wakes it (a pose,
    // velocity, gravity flag or kinematic change, or a body bumping into it).
    std::span<const PhysicsObjectId> movedObjects() const;
    // Everything appended since the last call, oldest first. Events wait here until taken.
    std::vector<TriggerEvent> TakeTriggerEvents();
    // The same into `out` (emptied first), trading buffers so that neither side allocates again.
    void TakeTriggerEvents(std::vector<TriggerEvent>& out);
    std::size_t pendingTriggerEvents() const;
    std::size_t triggerOverlapCount() const;  // pairs overlapping after the last step

    // The nearest collider along the ray within maxDistance whose layer is in layerMask.
    // A collider the origin starts inside is not hit. direction need not be unit length.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Colliders overlapping the volume (touching counts), sorted and without repeats.
    std::vector<ColliderRef> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore) const;
    std::vector<ColliderRef> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = {},
                                        std::uint32_t layerMask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Ignore) const;

    std::size_t objectCount() const;
    std::size_t colliderCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
