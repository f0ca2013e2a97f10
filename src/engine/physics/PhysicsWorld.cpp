#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/physics/ShapeOverlap.h"

namespace engine {

namespace {

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(Quat q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

std::string Str(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void Fail(const char* where, const std::string& what) {
    Log::Error(std::string("PhysicsWorld::") + where + ": " + what);
}

// Beyond this a coordinate is a bug, and Bullet would drop the object from its broadphase.
constexpr float kMaxCoordinate = 1e6f;
// Scaled dimensions are kept above this so a zero scale gives a tiny shape, not a broken one.
constexpr float kMinExtent = 1e-4f;
// Boxes keep this much of their edge as Bullet's collision margin. Bullet rounds a box's corners
// by the margin; a thin one keeps ray hits and contacts where the box is. (Trigger overlaps do
// not depend on it: they use exact boxes.)
constexpr float kBoxMargin = 0.01f;

// Query world: one collision object per enabled collider. A pair of categories is only worth an
// exact test when it can produce a trigger event: one side a trigger, one side on a body.
enum QueryGroup : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kBodySolid = 1 << 2,
    kBodyTrigger = 1 << 3,
};

int QueryMask(int group) {
    switch (group) {
        case kStaticSolid:
            return kBodyTrigger;
        case kStaticTrigger:
            return kBodySolid | kBodyTrigger;
        case kBodySolid:
            return kStaticTrigger | kBodyTrigger;
        default:
            return kStaticSolid | kStaticTrigger | kBodySolid | kBodyTrigger;
    }
}

// Dynamics world: static and kinematic solids only matter to dynamic bodies.
enum DynamicsGroup : int { kDynStatic = 1 << 0, kDynKinematic = 1 << 1, kDynDynamic = 1 << 2 };

int DynamicsMask(int group) {
    return group == kDynDynamic ? (kDynStatic | kDynKinematic | kDynDynamic) : kDynDynamic;
}

struct Object;

struct Collider {
    ColliderId id = kNoCollider;
    Object* owner = nullptr;
    ColliderDef def;
    std::unique_ptr<btCollisionShape> shape;         // sized for the owner's scale
    btTransform local = btTransform::getIdentity();  // scaled centre offset within the object
    Vec3 half;                                       // scaled box half extents
    float radius = 0, height = 0;                    // scaled sphere / capsule dimensions
    WorldShape world;                                // where it is now, for exact overlap tests
    btCollisionObject query;                         // this collider in the query world
    bool inQuery = false;
    // The collider as a static solid in the dynamics world (only for body-less owners).
    std::unique_ptr<btCollisionObject> fixture;

    ColliderRef ref() const;
};

struct Body {
    RigidBodyDef def;
    // Several solid colliders make a compound. A single one is the body's shape itself, centred
    // on the collider, because Bullet's continuous collision skips compounds.
    btCompoundShape compound{false};
    btTransform offset = btTransform::getIdentity();  // body frame within the object frame
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    // A kinematic body with no solid collider can touch nothing in the dynamics world; it stays
    // out of it (Bullet would refresh its bounds and velocity every step) and the step keeps its
    // velocity current itself.
    bool inert = false;
};

struct Object {
    PhysicsObjectId id = 0;
    PhysicsPose pose;
    Quat rotation;  // pose.rotation, normalised
    btTransform transform = btTransform::getIdentity();
    std::vector<std::unique_ptr<Collider>> colliders;
    std::unique_ptr<Body> body;
};

ColliderRef Collider::ref() const {
    return {owner->id, id};
}

const Collider* ColliderOf(const btCollisionObject* o) {
    return static_cast<const Collider*>(o->getUserPointer());
}
const Collider* ColliderOf(const btBroadphaseProxy* p) {
    return ColliderOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool PassesFilter(const Collider& c, std::uint32_t layerMask, QueryTriggers triggers) {
    if (c.def.isTrigger && triggers == QueryTriggers::Ignore) return false;
    return (layerMask >> c.def.layer) & 1u;
}

struct OverlapPair {
    ColliderRef a, b;
    bool operator==(const OverlapPair&) const = default;
    bool operator<(const OverlapPair& o) const { return a == o.a ? b < o.b : a < o.a; }
};

OverlapPair MakePair(const Collider& x, const Collider& y) {
    ColliderRef rx = x.ref(), ry = y.ref();
    return rx < ry ? OverlapPair{rx, ry} : OverlapPair{ry, rx};
}

// Two colliders of one object never pair, whatever their categories.
struct QueryPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        return ColliderOf(p0)->owner != ColliderOf(p1)->owner;
    }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(std::uint32_t mask, QueryTriggers triggers) : mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PassesFilter(*ColliderOf(proxy), mask_, triggers_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Bullet's convex ray test already passes by a shape the ray starts inside, as the game
        // expects; a degenerate normal is all there is left to guard.
        if (normal.length2() < 1e-12f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal_ = normal.normalized();
        return r.m_hitFraction;
    }

    std::uint32_t mask_;
    QueryTriggers triggers_;
    btVector3 normal_{0, 0, 0};
};

bool ValidDef(const char* where, const ColliderDef& d) {
    if (d.layer < 0 || d.layer >= kPhysicsLayerCount) {
        Fail(where,
             "layer " + std::to_string(d.layer) + " is outside 0.." + std::to_string(kPhysicsLayerCount - 1));
        return false;
    }
    if (!Finite(d.center) || std::abs(d.center.x) > kMaxCoordinate || std::abs(d.center.y) > kMaxCoordinate ||
        std::abs(d.center.z) > kMaxCoordinate) {
        Fail(where, "centre " + Str(d.center) + " is not a usable offset");
        return false;
    }
    switch (d.shape) {
        case ColliderShape::Box:
            if (!Finite(d.size) || d.size.x <= 0 || d.size.y <= 0 || d.size.z <= 0) {
                Fail(where, "box size " + Str(d.size) + " needs three positive edges");
                return false;
            }
            return true;
        case ColliderShape::Sphere:
            if (!Finite(d.radius) || d.radius <= 0) {
                Fail(where, "sphere radius " + std::to_string(d.radius) + " must be positive");
                return false;
            }
            return true;
        case ColliderShape::Capsule:
            if (!Finite(d.radius) || d.radius <= 0 || !Finite(d.height) || d.height < 0) {
                Fail(where, "capsule radius " + std::to_string(d.radius) + " / height " +
                                std::to_string(d.height) + " must be positive / not negative");
                return false;
            }
            return true;
    }
    Fail(where, "unknown collider shape");
    return false;
}

bool ValidPose(const char* where, const PhysicsPose& p) {
    auto inRange = [](Vec3 v) {
        return std::abs(v.x) <= kMaxCoordinate && std::abs(v.y) <= kMaxCoordinate &&
               std::abs(v.z) <= kMaxCoordinate;
    };
    if (!Finite(p.position) || !inRange(p.position)) {
        Fail(where, "position " + Str(p.position) + " is not finite or too far out");
        return false;
    }
    if (!Finite(p.rotation) || p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y +
                                       p.rotation.z * p.rotation.z + p.rotation.w * p.rotation.w <
                                   1e-8f) {
        Fail(where, "rotation is not a usable quaternion");
        return false;
    }
    if (!Finite(p.scale) || !inRange(p.scale)) {
        Fail(where, "scale " + Str(p.scale) + " is not finite or too large");
        return false;
    }
    return true;
}

// Dimensions after scaling, never quite zero so a zero scale gives a tiny shape, not a broken one.
void ScaleDimensions(const ColliderDef& d, Vec3 scale, Vec3& half, float& radius, float& height) {
    Vec3 s{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
    half = {std::max(d.size.x * s.x * 0.5f, kMinExtent), std::max(d.size.y * s.y * 0.5f, kMinExtent),
            std::max(d.size.z * s.z * 0.5f, kMinExtent)};
    if (d.shape == ColliderShape::Sphere) {
        radius = std::max(d.radius * std::max({s.x, s.y, s.z}), kMinExtent);
        height = 2 * radius;
    } else {
        radius = std::max(d.radius * std::max(s.x, s.z), kMinExtent);
        height = std::max(d.height * s.y, 2 * radius);
    }
}

std::unique_ptr<btCollisionShape> MakeShape(ColliderShape shape, Vec3 half, float radius, float height) {
    switch (shape) {
        case ColliderShape::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lives inside the box's extents; keep it under half the thinnest edge.
            box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(radius);
        // Bullet's capsule height is the straight part between the caps.
        case ColliderShape::Capsule:
            return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
    }
    return nullptr;
}

// A collider turns with its object, so the object's rotation is the collider's.
WorldShape MakeWorldShape(ColliderShape shape, Vec3 center, Quat rotation, Vec3 half, float radius,
                          float height) {
    switch (shape) {
        case ColliderShape::Box:
            return WorldShape::Box(center, rotation, half);
        case ColliderShape::Sphere:
            return WorldShape::Sphere(center, radius);
        case ColliderShape::Capsule:
            return WorldShape::Capsule(center, rotation * Vec3::Up(), radius, height);
    }
    return {};
}

// Broadphase candidates of a probe volume; the exact test comes after.
struct AabbCollector final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(ColliderOf(proxy));
        return true;
    }
    std::vector<const Collider*> found;
};

}  // namespace

const char* TriggerPhaseName(TriggerPhase phase) {
    switch (phase) {
        case TriggerPhase::Enter:
            return "Enter";
        case TriggerPhase::Stay:
            return "Stay";
        case TriggerPhase::Exit:
            return "Exit";
    }
    return "?";
}

ColliderDef ColliderDef::Box(Vec3 center, Vec3 size, bool trigger) {
    ColliderDef d;
    d.shape = ColliderShape::Box;
    d.center = center;
    d.size = size;
    d.isTrigger = trigger;
    return d;
}

ColliderDef ColliderDef::Sphere(Vec3 center, float radius, bool trigger) {
    ColliderDef d;
    d.shape = ColliderShape::Sphere;
    d.center = center;
    d.radius = radius;
    d.isTrigger = trigger;
    return d;
}

ColliderDef ColliderDef::Capsule(Vec3 center, float radius, float height, bool trigger) {
    ColliderDef d;
    d.shape = ColliderShape::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.isTrigger = trigger;
    return d;
}

RigidBodyDef RigidBodyDef::Kinematic() {
    RigidBodyDef d;
    d.isKinematic = true;
    return d;
}

RigidBodyDef RigidBodyDef::Dynamic(Vec3 velocity, bool useGravity, float mass) {
    RigidBodyDef d;
    d.velocity = velocity;
    d.useGravity = useGravity;
    d.mass = mass;
    return d;
}

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, several
// megabytes allocated and cleared whenever a world is made (a third of a scene start on a fresh
// engine). A level keeps a few hundred overlapping pairs; past the pools Bullet allocates from the
// heap, with the same results.
static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct PhysicsWorld::Impl {
    // Two Bullet worlds share one configuration: the dynamics world holds rigid bodies and the
    // solids they bounce off; the query world holds every enabled collider for trigger overlaps,
    // ray casts and overlap queries, each as its own collision object so a hit names a collider.
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher queryDispatcher{&config};
    btDbvtBroadphase queryBroadphase;
    QueryPairFilter queryFilter;
    btCollisionWorld query{&queryDispatcher, &queryBroadphase, &config};

    btCollisionDispatcher dynamicsDispatcher{&config};
    btDbvtBroadphase dynamicsBroadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dynamicsDispatcher, &dynamicsBroadphase, &solver, &config};

    Vec3 gravity{0, -9.81f, 0};
    std::unordered_map<PhysicsObjectId, std::unique_ptr<Object>> objects;
    std::unordered_map<ColliderId, Collider*> colliders;
    ColliderId nextColliderId = 1;
    std::vector<Object*> dynamicBodies;  // in the order they became dynamic
    std::vector<Object*> kinematicBodies;

    std::vector<OverlapPair> overlaps;  // sorted; the state after the last step
    std::vector<OverlapPair> found;     // this step's, while stepping
    std::vector<TriggerEvent> events;
    std::vector<TriggerEvent> enters, stays;
    std::vector<PhysicsObjectId> moved;

    Impl() {
        queryBroadphase.getOverlappingPairCache()->setOverlapFilterCallback(&queryFilter);
        // Walkers leave a tight bounding volume nearly every step, and each time the tree is
        // updated and searched again. Stretching a moving volume by half its size along the
        // move keeps most steps inside it, for a few more candidates that the exact test turns
        // down. (The query world's pairs are sorted and exactly tested, so how the tree is kept
        // cannot change which pairs overlap.)
        queryBroadphase.setVelocityPrediction(1.0f);
        // Every AABB is updated when its collider moves; nothing needs a sweep over all of them.
        query.setForceUpdateAllAabbs(false);
        dynamics.setForceUpdateAllAabbs(false);
        dynamics.setGravity(ToBt(gravity));
    }

    ~Impl() {
        // Bullet's worlds must not outlive or see freed collision objects: take all out first.
        std::vector<PhysicsObjectId> ids;
        for (auto& [id, o] : objects) ids.push_back(id);
        for (PhysicsObjectId id : ids) {
            Object& o = *objects.at(id);
            DetachDynamics(o);
            for (auto& c : o.colliders) LeaveQuery(*c);
        }
        objects.clear();
    }

    Object* FindObject(const char* where, PhysicsObjectId id) const {
        auto it = objects.find(id);
        if (it == objects.end()) {
            Fail(where, "no object with id " + std::to_string(id));
            return nullptr;
        }
        return it->second.get();
    }

    Collider* FindCollider(const char* where, ColliderId id) const {
        auto it = colliders.find(id);
        if (it == colliders.end()) {
            Fail(where, "no collider with id " + std::to_string(id));
            return nullptr;
        }
        return it->second;
    }

    Body* FindBody(const char* where, PhysicsObjectId id) const {
        Object* o = FindObject(where, id);
        if (!o) return nullptr;
        if (!o->body) {
            Fail(where, "object " + std::to_string(id) + " has no rigid body");
            return nullptr;
        }
        return o->body.get();
    }

    static void SetPlacement(Object& o, const PhysicsPose& pose) {
        o.pose = pose;
        o.rotation = pose.rotation.Normalized();
        o.transform = btTransform(ToBt(o.rotation), ToBt(pose.position));
    }

    static void ShapeCollider(Collider& c, Vec3 scale) {
        ScaleDimensions(c.def, scale, c.half, c.radius, c.height);
        c.shape = MakeShape(c.def.shape, c.half, c.radius, c.height);
        c.local = btTransform(btQuaternion::getIdentity(), ToBt(Scale(c.def.center, scale)));
        c.query.setCollisionShape(c.shape.get());
    }

    void PlaceInQuery(Collider& c) {
        btTransform t = c.owner->transform * c.local;
        c.query.setWorldTransform(t);
        c.world =
            MakeWorldShape(c.def.shape, FromBt(t.getOrigin()), c.owner->rotation, c.half, c.radius, c.height);
        if (c.inQuery) query.updateSingleAabb(&c.query);
    }

    void PlaceColliders(Object& o) {
        for (auto& c : o.colliders) {
            PlaceInQuery(*c);
            if (c->fixture) {
                c->fixture->setWorldTransform(o.transform * c->local);
                dynamics.updateSingleAabb(c->fixture.get());
            }
        }
    }

    static int QueryGroupOf(const Collider& c) {
        if (c.owner->body) return c.def.isTrigger ? kBodyTrigger : kBodySolid;
        return c.def.isTrigger ? kStaticTrigger : kStaticSolid;
    }

    void JoinQuery(Collider& c) {
        if (c.inQuery || !c.def.enabled) return;
        PlaceInQuery(c);
        int group = QueryGroupOf(c);
        query.addCollisionObject(&c.query, group, QueryMask(group));
        c.inQuery = true;
    }

    void LeaveQuery(Collider& c) {
        if (!c.inQuery) return;
        query.removeCollisionObject(&c.query);
        c.inQuery = false;
    }

    // A changed category needs fresh broadphase filters.
    void RejoinQuery(Collider& c) {
        LeaveQuery(c);
        JoinQuery(c);
    }

    void DetachDynamics(Object& o) {
        for (auto& c : o.colliders) {
            if (c->fixture) {
                dynamics.removeCollisionObject(c->fixture.get());
                c->fixture.reset();
            }
        }
        if (o.body && o.body->inWorld) {
            dynamics.removeRigidBody(o.body->rigid.get());
            o.body->inWorld = false;
        }
        if (o.body) o.body->inert = false;
    }

    void ApplyBodyGravity(Body& b) const {
        bool on = !b.def.isKinematic && b.def.useGravity;
        b.rigid->setGravity(on ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    // Builds the object's presence in the dynamics world from its colliders and body settings.
    void AttachDynamics(Object& o) {
        if (!o.body) {
            for (auto& c : o.colliders) {
                if (!c->def.enabled || c->def.isTrigger) continue;
                c->fixture = std::make_unique<btCollisionObject>();
                c->fixture->setCollisionShape(c->shape.get());
                c->fixture->setWorldTransform(o.transform * c->local);
                c->fixture->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                dynamics.addCollisionObject(c->fixture.get(), kDynStatic, DynamicsMask(kDynStatic));
                // Static solids never move by themselves; SetPose updates their AABB directly.
                c->fixture->setActivationState(ISLAND_SLEEPING);
            }
            return;
        }
        Body& b = *o.body;
        while (b.compound.getNumChildShapes() > 0)
            b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
        std::vector<Collider*> solids;
        for (auto& c : o.colliders)
            if (c->def.enabled && !c->def.isTrigger) solids.push_back(c.get());
        for (Collider* c : solids) b.compound.addChildShape(c->local, c->shape.get());
        btRigidBody& r = *b.rigid;
        // Where a kinematic move started, in the object's frame, survives a change of offset.
        btTransform moveStart = r.getInterpolationWorldTransform() * b.offset.inverse();
        btCollisionShape* shape = &b.compound;
        b.offset = btTransform::getIdentity();
        if (solids.size() == 1) {
            shape = solids[0]->shape.get();
            b.offset = solids[0]->local;
        }
        r.setCollisionShape(shape);
        r.setWorldTransform(o.transform * b.offset);
        r.setInterpolationWorldTransform(moveStart * b.offset);
        int group;
        if (b.def.isKinematic) {
            r.setCollisionFlags((r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                ~btCollisionObject::CF_STATIC_OBJECT);
            r.setMassProps(0, btVector3(0, 0, 0));
            r.setActivationState(DISABLE_DEACTIVATION);
            r.setCcdMotionThreshold(0);
            group = kDynKinematic;
        } else {
            r.setCollisionFlags(r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                          btCollisionObject::CF_STATIC_OBJECT));
            btVector3 inertia(0, 0, 0);
            if (!solids.empty()) shape->calculateLocalInertia(b.def.mass, inertia);
            r.setMassProps(b.def.mass, inertia);
            r.updateInertiaTensor();
            r.forceActivationState(ACTIVE_TAG);
            // A small fast item would sink through a floor in one 0.02 s step: sweep it when it
            // moves more than half its thinnest extent. (Bullet sweeps convex shapes only.)
            float threshold = 0;
            if (shape->isConvex()) {
                btVector3 mn, mx;
                shape->getAabb(btTransform::getIdentity(), mn, mx);
                btVector3 size = mx - mn;
                threshold = size[size.minAxis()] * 0.5f;
            }
            r.setCcdMotionThreshold(threshold);
            r.setCcdSweptSphereRadius(threshold * 0.9f);
            group = kDynDynamic;
        }
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.inert = b.def.isKinematic && solids.empty();
        if (!b.inert) dynamics.addRigidBody(&r, group, DynamicsMask(group));
        ApplyBodyGravity(b);
        b.inWorld = !b.inert;
    }

    // Works out the velocities of kinematic bodies from their moves: of every one, or only of
    // those out of the dynamics world (after a step of it, which did the others).
    void SaveKinematicStates(float dt, bool inertOnly) {
        for (Object* o : kinematicBodies) {
            Body& b = *o->body;
            if (b.inert)
                SaveInertMove(*b.rigid, dt);
            else if (!inertOnly)
                b.rigid->saveKinematicState(dt);
        }
    }

    // Bullet's own save for a body out of the dynamics world: its move as linear velocity, the
    // same arithmetic as Bullet's, and the move's start set to where it is. Its angular velocity
    // (a quaternion difference and an arc cosine, most of the cost) is read by nothing: only
    // contacts in the dynamics world use it, and Bullet works it out afresh for every kinematic
    // body at the start of each step there before any contact does.
    static void SaveInertMove(btRigidBody& r, float dt) {
        const btTransform& now = r.getWorldTransform();
        btVector3 v = (now.getOrigin() - r.getInterpolationWorldTransform().getOrigin()) / dt;
        r.setLinearVelocity(v);
        r.setInterpolationLinearVelocity(v);
        r.setInterpolationWorldTransform(now);
    }

    void RebuildDynamics(Object& o) {
        DetachDynamics(o);
        AttachDynamics(o);
    }

    void Track(Object& o) {
        std::erase(dynamicBodies, &o);
        std::erase(kinematicBodies, &o);
        if (!o.body) return;
        (o.body->def.isKinematic ? kinematicBodies : dynamicBodies).push_back(&o);
    }

    // Ends every pair that involves a collider of `o` (or only `only` when given), at once.
    void EndPairs(const Object& o, const Collider* only) {
        auto involved = [&](const ColliderRef& r) {
            return only ? r.collider == only->id : r.object == o.id;
        };
        auto out = overlaps.begin();
        for (const OverlapPair& p : overlaps) {
            if (involved(p.a) || involved(p.b))
                events.push_back({TriggerPhase::Exit, p.a, p.b});
            else
                *out++ = p;
        }
        overlaps.erase(out, overlaps.end());
    }

    void FindOverlaps() {
        found.clear();
        // Bullet's broadphase finds the candidates; our own exact test decides. Bullet's
        // narrowphase would pay for penetration depths and contact points nobody reads.
        query.computeOverlappingPairs();
        btBroadphasePairArray& pairs = query.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const Collider& a = *ColliderOf(pairs[i].m_pProxy0);
            const Collider& b = *ColliderOf(pairs[i].m_pProxy1);
            if (Overlaps(a.world, b.world)) found.push_back(MakePair(a, b));
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());

        enters.clear();
        stays.clear();
        auto was = overlaps.begin();
        auto now = found.begin();
        while (was != overlaps.end() || now != found.end()) {
            if (now == found.end() || (was != overlaps.end() && *was < *now)) {
                events.push_back({TriggerPhase::Exit, was->a, was->b});
                ++was;
            } else if (was == overlaps.end() || *now < *was) {
                enters.push_back({TriggerPhase::Enter, now->a, now->b});
                ++now;
            } else {
                stays.push_back({TriggerPhase::Stay, now->a, now->b});
                ++was;
                ++now;
            }
        }
        events.insert(events.end(), enters.begin(), enters.end());
        events.insert(events.end(), stays.begin(), stays.end());
        overlaps.swap(found);
    }

    void ReadBack() {
        moved.clear();
        for (Object* o : dynamicBodies) {
            btRigidBody& r = *o->body->rigid;
            if (!r.isActive()) continue;
            btTransform t = r.getWorldTransform() * o->body->offset.inverse();
            PhysicsPose pose = o->pose;
            pose.position = FromBt(t.getOrigin());
            pose.rotation = FromBt(t.getRotation());
            if (pose == o->pose) continue;
            o->pose = pose;
            o->rotation = pose.rotation;
            o->transform = t;
            for (auto& c : o->colliders) PlaceInQuery(*c);
            moved.push_back(o->id);
        }
        std::sort(moved.begin(), moved.end());
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 acceleration) {
    if (!Finite(acceleration)) {
        Fail("SetGravity", "gravity " + Str(acceleration) + " is not finite");
        return;
    }
    if (acceleration == impl_->gravity) return;
    impl_->gravity = acceleration;
    impl_->dynamics.setGravity(ToBt(acceleration));
    for (Object* o : impl_->dynamicBodies) impl_->ApplyBodyGravity(*o->body);
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

bool PhysicsWorld::AddObject(PhysicsObjectId id, const PhysicsPose& pose) {
    if (impl_->objects.contains(id)) {
        Fail("AddObject", "object " + std::to_string(id) + " already exists");
        return false;
    }
    if (!ValidPose("AddObject", pose)) return false;
    auto o = std::make_unique<Object>();
    o->id = id;
    Impl::SetPlacement(*o, pose);
    impl_->objects.emplace(id, std::move(o));
    return true;
}

bool PhysicsWorld::RemoveObject(PhysicsObjectId id) {
    Object* o = impl_->FindObject("RemoveObject", id);
    if (!o) return false;
    impl_->EndPairs(*o, nullptr);
    impl_->DetachDynamics(*o);
    for (auto& c : o->colliders) {
        impl_->LeaveQuery(*c);
        impl_->colliders.erase(c->id);
    }
    std::erase(impl_->dynamicBodies, o);
    std::erase(impl_->kinematicBodies, o);
    std::erase(impl_->moved, id);
    impl_->objects.erase(id);
    return true;
}

bool PhysicsWorld::HasObject(PhysicsObjectId id) const {
    return impl_->objects.contains(id);
}

bool PhysicsWorld::SetPose(PhysicsObjectId id, const PhysicsPose& pose) {
    Object* o = impl_->FindObject("SetPose", id);
    if (!o || !ValidPose("SetPose", pose)) return false;
    if (pose == o->pose) return true;
    bool rescaled = !(pose.scale == o->pose.scale);
    Impl::SetPlacement(*o, pose);
    if (rescaled) {
        // Scale tweens run every frame: the query world takes the new shapes in place (it keeps
        // no contact state); the dynamics world rebuilds the object.
        impl_->DetachDynamics(*o);
        for (auto& c : o->colliders) {
            Impl::ShapeCollider(*c, pose.scale);
            impl_->PlaceInQuery(*c);
        }
        impl_->AttachDynamics(*o);
    } else {
        impl_->PlaceColliders(*o);
        if (o->body && (o->body->inWorld || o->body->inert)) {
            btRigidBody& r = *o->body->rigid;
            btTransform placed = o->transform * o->body->offset;
            r.setWorldTransform(placed);
            // A kinematic body keeps its last stepped transform as the start of its move, which
            // is how the step derives its velocity; a dynamic one is teleported.
            if (!o->body->def.isKinematic) {
                r.setInterpolationWorldTransform(placed);
                r.activate(true);
            }
            // Bodies are never asleep when moved, so the step refreshes their AABB itself.
        }
    }
    return true;
}

std::optional<PhysicsPose> PhysicsWorld::GetPose(PhysicsObjectId id) const {
    Object* o = impl_->FindObject("GetPose", id);
    if (!o) return std::nullopt;
    return o->pose;
}

ColliderId PhysicsWorld::AddCollider(PhysicsObjectId object, const ColliderDef& def) {
    Object* o = impl_->FindObject("AddCollider", object);
    if (!o || !ValidDef("AddCollider", def)) return kNoCollider;
    auto c = std::make_unique<Collider>();
    c->id = impl_->nextColliderId++;
    c->owner = o;
    c->def = def;
    c->query.setUserPointer(c.get());
    Impl::ShapeCollider(*c, o->pose.scale);
    Collider& ref = *c;
    impl_->colliders.emplace(c->id, c.get());
    impl_->DetachDynamics(*o);
    o->colliders.push_back(std::move(c));
    impl_->JoinQuery(ref);
    impl_->AttachDynamics(*o);
    return ref.id;
}

bool PhysicsWorld::RemoveCollider(ColliderId id) {
    Collider* c = impl_->FindCollider("RemoveCollider", id);
    if (!c) return false;
    Object& o = *c->owner;
    impl_->EndPairs(o, c);
    impl_->DetachDynamics(o);
    impl_->LeaveQuery(*c);
    impl_->colliders.erase(id);
    std::erase_if(o.colliders, [&](const std::unique_ptr<Collider>& p) { return p.get() == c; });
    impl_->AttachDynamics(o);
    return true;
}

bool PhysicsWorld::SetCollider(ColliderId id, const ColliderDef& def) {
    Collider* c = impl_->FindCollider("SetCollider", id);
    if (!c || !ValidDef("SetCollider", def)) return false;
    Object& o = *c->owner;
    if (c->def.enabled && !def.enabled) impl_->EndPairs(o, c);
    impl_->DetachDynamics(o);
    impl_->LeaveQuery(*c);
    c->def = def;
    Impl::ShapeCollider(*c, o.pose.scale);
    impl_->JoinQuery(*c);
    impl_->AttachDynamics(o);
    return true;
}

bool PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    Collider* c = impl_->FindCollider("SetColliderEnabled", id);
    if (!c) return false;
    if (c->def.enabled == enabled) return true;
    Object& o = *c->owner;
    if (!enabled) impl_->EndPairs(o, c);
    c->def.enabled = enabled;
    if (enabled)
        impl_->JoinQuery(*c);
    else
        impl_->LeaveQuery(*c);
    if (!c->def.isTrigger) impl_->RebuildDynamics(o);
    return true;
}

std::optional<ColliderDef> PhysicsWorld::GetCollider(ColliderId id) const {
    Collider* c = impl_->FindCollider("GetCollider", id);
    if (!c) return std::nullopt;
    return c->def;
}

std::optional<PhysicsObjectId> PhysicsWorld::ColliderObject(ColliderId id) const {
    Collider* c = impl_->FindCollider("ColliderObject", id);
    if (!c) return std::nullopt;
    return c->owner->id;
}

bool PhysicsWorld::AddRigidBody(PhysicsObjectId id, const RigidBodyDef& def) {
    Object* o = impl_->FindObject("AddRigidBody", id);
    if (!o) return false;
    if (o->body) {
        Fail("AddRigidBody", "object " + std::to_string(id) + " already has a rigid body");
        return false;
    }
    if (!Finite(def.mass) || def.mass <= 0) {
        Fail("AddRigidBody", "mass " + std::to_string(def.mass) + " must be positive");
        return false;
    }
    if (!Finite(def.velocity)) {
        Fail("AddRigidBody", "velocity " + Str(def.velocity) + " is not finite");
        return false;
    }
    impl_->DetachDynamics(*o);
    o->body = std::make_unique<Body>();
    o->body->def = def;
    btRigidBody::btRigidBodyConstructionInfo info(def.mass, nullptr, &o->body->compound);
    info.m_startWorldTransform = o->transform;
    o->body->rigid = std::make_unique<btRigidBody>(info);
    o->body->rigid->setUserPointer(nullptr);
    impl_->AttachDynamics(*o);
    if (!def.isKinematic) o->body->rigid->setLinearVelocity(ToBt(def.velocity));
    impl_->Track(*o);
    // Its colliders changed category (static to body).
    for (auto& c : o->colliders) impl_->RejoinQuery(*c);
    return true;
}

bool PhysicsWorld::RemoveRigidBody(PhysicsObjectId id) {
    if (!impl_->FindBody("RemoveRigidBody", id)) return false;
    Object& o = *impl_->objects.at(id);
    impl_->DetachDynamics(o);
    o.body.reset();
    impl_->Track(o);
    std::erase(impl_->moved, id);
    impl_->AttachDynamics(o);
    for (auto& c : o.colliders) impl_->RejoinQuery(*c);
    return true;
}

bool PhysicsWorld::HasRigidBody(PhysicsObjectId id) const {
    auto it = impl_->objects.find(id);
    return it != impl_->objects.end() && it->second->body;
}

std::optional<RigidBodyDef> PhysicsWorld::GetRigidBody(PhysicsObjectId id) const {
    Body* b = impl_->FindBody("GetRigidBody", id);
    if (!b) return std::nullopt;
    RigidBodyDef def = b->def;
    def.velocity = FromBt(b->rigid->getLinearVelocity());
    return def;
}

bool PhysicsWorld::SetKinematic(PhysicsObjectId id, bool kinematic) {
    Body* b = impl_->FindBody("SetKinematic", id);
    if (!b) return false;
    if (b->def.isKinematic == kinematic) return true;
    Object& o = *impl_->objects.at(id);
    impl_->DetachDynamics(o);
    b->def.isKinematic = kinematic;
    btRigidBody& r = *b->rigid;
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.clearForces();
    // The next step's move starts where the body is now, not where it was last stepped.
    r.setInterpolationWorldTransform(o.transform * b->offset);
    impl_->AttachDynamics(o);
    impl_->Track(o);
    return true;
}

bool PhysicsWorld::SetUseGravity(PhysicsObjectId id, bool useGravity) {
    Body* b = impl_->FindBody("SetUseGravity", id);
    if (!b) return false;
    b->def.useGravity = useGravity;
    impl_->ApplyBodyGravity(*b);
    if (!b->def.isKinematic) b->rigid->activate(true);
    return true;
}

bool PhysicsWorld::SetMass(PhysicsObjectId id, float mass) {
    Body* b = impl_->FindBody("SetMass", id);
    if (!b) return false;
    if (!Finite(mass) || mass <= 0) {
        Fail("SetMass", "mass " + std::to_string(mass) + " must be positive");
        return false;
    }
    if (b->def.mass == mass) return true;
    b->def.mass = mass;
    Object& o = *impl_->objects.at(id);
    btVector3 v = b->rigid->getLinearVelocity(), w = b->rigid->getAngularVelocity();
    impl_->RebuildDynamics(o);
    b->rigid->setLinearVelocity(v);
    b->rigid->setAngularVelocity(w);
    return true;
}

bool PhysicsWorld::SetVelocity(PhysicsObjectId id, Vec3 velocity) {
    Body* b = impl_->FindBody("SetVelocity", id);
    if (!b) return false;
    if (!Finite(velocity)) {
        Fail("SetVelocity", "velocity " + Str(velocity) + " is not finite");
        return false;
    }
    if (b->def.isKinematic) return true;
    b->rigid->setLinearVelocity(ToBt(velocity));
    b->rigid->activate(true);
    return true;
}

std::optional<Vec3> PhysicsWorld::GetVelocity(PhysicsObjectId id) const {
    Body* b = impl_->FindBody("GetVelocity", id);
    if (!b) return std::nullopt;
    return FromBt(b->rigid->getLinearVelocity());
}

bool PhysicsWorld::Step(float dt) {
    if (!Finite(dt) || dt <= 0) {
        Fail("Step", "time step " + std::to_string(dt) + " must be positive");
        return false;
    }
    if (!impl_->dynamicBodies.empty()) {
        // maxSubSteps 0: exactly one step of dt, no interpolation.
        impl_->dynamics.stepSimulation(dt, 0, dt);
        impl_->SaveKinematicStates(dt, true);
        impl_->ReadBack();
    } else {
        // Nothing can move by itself; only keep kinematic velocities current.
        impl_->SaveKinematicStates(dt, false);
        impl_->moved.clear();
    }
    impl_->FindOverlaps();
    return true;
}

std::span<const PhysicsObjectId> PhysicsWorld::movedObjects() const {
    return impl_->moved;
}

std::vector<TriggerEvent> PhysicsWorld::TakeTriggerEvents() {
    std::vector<TriggerEvent> out;
    TakeTriggerEvents(out);
    return out;
}

void PhysicsWorld::TakeTriggerEvents(std::vector<TriggerEvent>& out) {
    out.clear();
    out.swap(impl_->events);
}

std::size_t PhysicsWorld::pendingTriggerEvents() const {
    return impl_->events.size();
}
std::size_t PhysicsWorld::triggerOverlapCount() const {
    return impl_->overlaps.size();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                std::uint32_t layerMask, QueryTriggers triggers) const {
    if (!Finite(origin) || !Finite(direction) || direction.SqrLength() < 1e-12f || std::isnan(maxDistance) ||
        maxDistance < 0) {
        Fail("Raycast", "ray from " + Str(origin) + " along " + Str(direction) + " for " +
                            std::to_string(maxDistance) + " is not a usable ray");
        return std::nullopt;
    }
    // An endless ray is cut at the edge of any sensible level.
    float length = std::min(maxDistance, 2 * kMaxCoordinate);
    if (length == 0) return std::nullopt;
    Vec3 dir = direction.Normalized();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(layerMask, triggers);
    impl_->query.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.collider = ColliderOf(cb.m_collisionObject)->ref();
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal_);
    return hit;
}

namespace {

std::vector<ColliderRef> RunOverlap(btBroadphaseInterface& broadphase, const WorldShape& probe,
                                    const btVector3& min, const btVector3& max, std::uint32_t layerMask,
                                    QueryTriggers triggers) {
    AabbCollector candidates;
    broadphase.aabbTest(min, max, candidates);
    std::vector<ColliderRef> hits;
    for (const Collider* c : candidates.found)
        if (PassesFilter(*c, layerMask, triggers) && Overlaps(probe, c->world)) hits.push_back(c->ref());
    std::sort(hits.begin(), hits.end());
    return hits;
}

}  // namespace

std::vector<ColliderRef> PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                                     QueryTriggers triggers) const {
    if (!Finite(center) || !Finite(radius) || radius <= 0) {
        Fail("OverlapSphere",
             "sphere at " + Str(center) + " radius " + std::to_string(radius) + " is not usable");
        return {};
    }
    btVector3 reach(radius, radius, radius);
    return RunOverlap(impl_->queryBroadphase, WorldShape::Sphere(center, radius), ToBt(center) - reach,
                      ToBt(center) + reach, layerMask, triggers);
}

std::vector<ColliderRef> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                  std::uint32_t layerMask, QueryTriggers triggers) const {
    if (!Finite(center) || !Finite(halfExtents) || !Finite(rotation) || halfExtents.x <= 0 ||
        halfExtents.y <= 0 || halfExtents.z <= 0) {
        Fail("OverlapBox", "box at " + Str(center) + " half extents " + Str(halfExtents) + " is not usable");
        return {};
    }
    WorldShape box = WorldShape::Box(center, rotation.Normalized(), halfExtents);
    Vec3 reach = {std::abs(box.axis[0].x) * halfExtents.x + std::abs(box.axis[1].x) * halfExtents.y +
                      std::abs(box.axis[2].x) * halfExtents.z,
                  std::abs(box.axis[0].y) * halfExtents.x + std::abs(box.axis[1].y) * halfExtents.y +
                      std::abs(box.axis[2].y) * halfExtents.z,
                  std::abs(box.axis[0].z) * halfExtents.x + std::abs(box.axis[1].z) * halfExtents.y +
                      std::abs(box.axis[2].z) * halfExtents.z};
    return RunOverlap(impl_->queryBroadphase, box, ToBt(center - reach), ToBt(center + reach), layerMask,
                      triggers);
}

std::size_t PhysicsWorld::objectCount() const {
    return impl_->objects.size();
}
std::size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}

}  // namespace engine
