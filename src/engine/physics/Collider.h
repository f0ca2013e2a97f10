#pragma once
// Collider and rigid-body components: the scene's side of the physics world.
//
// A collider takes its object's layer and world placement; the physics system copies
// placements in before each fixed step and dynamic bodies' placements out after it.
// Trigger callbacks (OnTriggerEnter/Stay/Exit) go to every component of both objects of a
// pair, after the physics step of each fixed step. Disabling or destroying a collider sends the
// Exit callbacks of its pairs at once, while both sides are still there.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider : public Component {
    MANSION_COMPONENT(Collider, Component)

public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Vec3 center;
    bool isTrigger = false;

    ColliderId id() const { return id_; }
    // The collider's current description, from its fields and its object.
    ColliderDef Describe() const;

protected:
    virtual void DescribeShape(ColliderDef& def) const = 0;
    // Whether DescribeShape would fill in what `def` holds; the step asks it of every enabled
    // collider, so it compares without building a description.
    virtual bool ShapeDescribes(const ColliderDef& def) const = 0;

private:
    friend class Physics;
    bool Described() const;  // Describe() == synced_
    // Whether any component of the object handles `phase`'s callback. Most trigger events reach
    // objects with no handler for them; this lets the step pass those by without a scan.
    bool ObjectHandles(TriggerPhase phase);
    void KeepHandlers();  // takes handlers_ from the object's components now
    ColliderId id_ = kNoCollider;
    ColliderDef synced_;
    // The trigger callbacks the object's components override, as they were when the object's
    // component changes stood at handlersAt_.
    bool handlersKnown_ = false;
    std::uint8_t handlers_ = 0;
    std::uint32_t handlersAt_ = 0;
};

class BoxCollider final : public Collider {
    MANSION_COMPONENT(BoxCollider, Collider)

public:
    void Fields(FieldVisitor& v) override;
    Vec3 size = Vec3::One();  // [Units: m, local]

protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDescribes(const ColliderDef& def) const override;
};

class SphereCollider final : public Collider {
    MANSION_COMPONENT(SphereCollider, Collider)

public:
    void Fields(FieldVisitor& v) override;
    float radius = 0.5f;  // [Units: m, local]

protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDescribes(const ColliderDef& def) const override;
};

class CapsuleCollider final : public Collider {
    MANSION_COMPONENT(CapsuleCollider, Collider)

public:
    void Fields(FieldVisitor& v) override;
    float radius = 0.5f;  // [Units: m, local]
    float height = 2.0f;  // [Units: m, local] end to end along y, caps included

protected:
    void DescribeShape(ColliderDef& def) const override;
    bool ShapeDescribes(const ColliderDef& def) const override;
};

class Rigidbody final : public Component {
    MANSION_COMPONENT(Rigidbody, Component)

public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;  // [Units: kg]

    Vec3 velocity() const;  // [Units: m/s]
    void SetVelocity(Vec3 v);

private:
    friend class Physics;
    void SyncSettings();  // pushes changed flags to the world body
    Vec3 velocity_;       // applied when the body joins the world, and kept from the last step
    RigidBodyDef synced_;
    bool inWorld_ = false;
};

struct PhysicsHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // [Units: m]
};

// The scene's physics world and its queries.
void RegisterPhysicsTypes();

class Physics {
public:
    // Hosts and tests call it after Engine::Reset: a fresh world, stepped in Phase::FixedStep.
    static void Install();
    static PhysicsWorld& world();

    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, PhysicsHit& hit,
                        std::uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                std::uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);

    // Used by the components.
    static PhysicsObjectId IdOf(const GameObject& o);
    static void Track(GameObject& o);
    static void Untrack(GameObject& o);
    static void OnMoved(Transform& t);
    static void DispatchPending();
    static Collider* Resolve(ColliderId id);
    static void Step();
};

}  // namespace engine
