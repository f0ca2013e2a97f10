#include "engine/physics/Collider.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// A tracked object and its transform's move count when its pose was last given to the world.
struct Tracked {
    Ref<GameObject> object;
    std::uint32_t syncedMoves = 0;
};

struct PhysicsState {
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    Engine::SystemId system = 0;
    std::unordered_map<PhysicsObjectId, Tracked> objects;
    std::unordered_map<ColliderId, Ref<Collider>> colliders;
    std::unordered_map<PhysicsObjectId, Ref<Rigidbody>> bodies;
};

PhysicsState& State() {
    static PhysicsState state;
    return state;
}

// Installs the step into the frame when the engine has none (a fresh engine, or after Reset).
PhysicsState& Ready() {
    PhysicsState& s = State();
    if (s.system == 0 || !Engine::Get().HasSystem(s.system)) Physics::Install();
    return s;
}

PhysicsPose PoseOf(const GameObject& o) {
    const Transform& t = o.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

void Call(Component& c, TriggerPhase phase, Collider& other) {
    switch (phase) {
        case TriggerPhase::Enter:
            c.OnTriggerEnter(other);
            break;
        case TriggerPhase::Stay:
            c.OnTriggerStay(other);
            break;
        case TriggerPhase::Exit:
            c.OnTriggerExit(other);
            break;
    }
}

TriggerCallback CallbackOf(TriggerPhase phase) {
    switch (phase) {
        case TriggerPhase::Enter:
            return TriggerCallback::Enter;
        case TriggerPhase::Stay:
            return TriggerCallback::Stay;
        case TriggerPhase::Exit:
            break;
    }
    return TriggerCallback::Exit;
}

void Deliver(GameObject& o, TriggerPhase phase, Collider& other) {
    if (phase != TriggerPhase::Exit && !o.activeInHierarchy()) return;
    // Only classes that handle the event, picked before any is called (a callback may add or
    // destroy components); most objects have one or two, so they fit without allocating.
    constexpr std::size_t kKept = 8;
    std::array<Ref<Component>, kKept> kept;
    std::vector<Ref<Component>> more;
    std::size_t count = 0;
    const TriggerCallback which = CallbackOf(phase);
    for (auto& c : o.components()) {
        if (!c->Type().Overrides(which)) continue;
        if (count < kKept)
            kept[count] = c.get();
        else
            more.emplace_back(c.get());
        ++count;
    }
    for (std::size_t i = 0; i < std::min(count, kKept); ++i)
        if (Component* c = kept[i].get()) Call(*c, phase, other);
    for (auto& r : more)
        if (Component* c = r.get()) Call(*c, phase, other);
}

}  // namespace

// ---- colliders ----

void Collider::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "center", center);
    Field(v, "isTrigger", isTrigger);
}

ColliderDef Collider::Describe() const {
    ColliderDef def;
    def.center = center;
    def.isTrigger = isTrigger;
    def.layer = std::clamp(gameObject().layer(), 0, kPhysicsLayerCount - 1);
    def.enabled = true;
    DescribeShape(def);
    return def;
}

void Collider::OnEnable() {
    PhysicsState& s = Ready();
    Physics::Track(gameObject());
    if (id_ == kNoCollider) {
        synced_ = Describe();
        id_ = s.world->AddCollider(Physics::IdOf(gameObject()), synced_);
        if (id_ == kNoCollider) {
            Log::Error("Collider on '" + gameObject().Path() + "' has an invalid shape");
            return;
        }
        s.colliders[id_] = this;
    } else {
        s.world->SetColliderEnabled(id_, true);
    }
}

void Collider::OnDisable() {
    if (id_ == kNoCollider) return;
    State().world->SetColliderEnabled(id_, false);
    Physics::DispatchPending();
}

void Collider::OnDestroy() {
    if (id_ == kNoCollider) return;
    PhysicsState& s = State();
    s.world->RemoveCollider(id_);
    s.colliders.erase(id_);
    id_ = kNoCollider;
    Physics::DispatchPending();
    Physics::Untrack(gameObject());
}

void BoxCollider::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "size", size);
}
void BoxCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Box;
    def.size = {std::max(size.x, 1e-4f), std::max(size.y, 1e-4f), std::max(size.z, 1e-4f)};
}

void SphereCollider::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "radius", radius);
}
void SphereCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Sphere;
    def.radius = std::max(radius, 1e-4f);
}

void CapsuleCollider::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "radius", radius);
    Field(v, "height", height);
}
void CapsuleCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Capsule;
    def.radius = std::max(radius, 1e-4f);
    def.height = std::max(height, 0.0f);
}

// ---- rigid bodies ----

void Rigidbody::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "isKinematic", isKinematic);
    Field(v, "useGravity", useGravity);
    Field(v, "mass", mass);
    State(v, "velocity", velocity_);
}

void Rigidbody::OnEnable() {
    PhysicsState& s = Ready();
    Physics::Track(gameObject());
    PhysicsObjectId id = Physics::IdOf(gameObject());
    synced_ = {isKinematic, useGravity, std::max(mass, 1e-4f), velocity_};
    inWorld_ = s.world->AddRigidBody(id, synced_);
    if (inWorld_) s.bodies[id] = this;
}

void Rigidbody::OnDisable() {
    if (!inWorld_) return;
    PhysicsState& s = State();
    PhysicsObjectId id = Physics::IdOf(gameObject());
    velocity_ = velocity();
    s.world->RemoveRigidBody(id);
    s.bodies.erase(id);
    inWorld_ = false;
    Physics::Untrack(gameObject());
}

Vec3 Rigidbody::velocity() const {
    if (!inWorld_) return velocity_;
    return State().world->GetVelocity(Physics::IdOf(gameObject())).value_or(velocity_);
}

void Rigidbody::SyncSettings() {
    if (!inWorld_) return;
    PhysicsWorld& w = *State().world;
    PhysicsObjectId id = Physics::IdOf(gameObject());
    if (isKinematic != synced_.isKinematic) w.SetKinematic(id, isKinematic);
    if (useGravity != synced_.useGravity) w.SetUseGravity(id, useGravity);
    if (mass != synced_.mass) w.SetMass(id, std::max(mass, 1e-4f));
    synced_.isKinematic = isKinematic;
    synced_.useGravity = useGravity;
    synced_.mass = mass;
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    // A body just made dynamic must be dynamic in the world before it takes a velocity.
    SyncSettings();
    if (inWorld_) State().world->SetVelocity(Physics::IdOf(gameObject()), v);
}

// ---- the system ----

void Physics::Install() {
    PhysicsState& s = State();
    s.world = std::make_unique<PhysicsWorld>();
    s.objects.clear();
    s.colliders.clear();
    s.bodies.clear();
    s.system = Engine::Get().AddSystem(Phase::FixedStep, "physics", [] { Physics::Step(); });
}

PhysicsWorld& Physics::world() {
    return *Ready().world;
}

PhysicsObjectId Physics::IdOf(const GameObject& o) {
    return (PhysicsObjectId{o.handle().index} << 32) | o.handle().generation;
}

void Physics::Track(GameObject& o) {
    PhysicsState& s = State();
    PhysicsObjectId id = IdOf(o);
    if (s.objects.contains(id)) return;
    s.world->AddObject(id, PoseOf(o));
    s.objects[id] = {&o, o.transform().moves()};
}

void Physics::Untrack(GameObject& o) {
    PhysicsState& s = State();
    PhysicsObjectId id = IdOf(o);
    if (s.bodies.contains(id)) return;
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col != nullptr && col->id_ != kNoCollider) return;
    s.world->RemoveObject(id);
    s.objects.erase(id);
}

Collider* Physics::Resolve(ColliderId id) {
    auto& colliders = State().colliders;
    auto it = colliders.find(id);
    return it != colliders.end() ? it->second.get() : nullptr;
}

void Physics::DispatchPending() {
    PhysicsState& s = State();
    for (const TriggerEvent& e : s.world->TakeTriggerEvents()) {
        Collider* a = Resolve(e.a.collider);
        Collider* b = Resolve(e.b.collider);
        if (a == nullptr || b == nullptr) continue;
        Ref<Collider> ra(a), rb(b);
        Deliver(a->gameObject(), e.phase, *b);
        if (ra && rb) Deliver(rb->gameObject(), e.phase, *ra);
    }
}

void Physics::Step() {
    PhysicsState& s = State();
    PhysicsWorld& w = *s.world;
    w.SetGravity(Application::gravity);
    for (auto it = s.objects.begin(); it != s.objects.end();) {
        GameObject* o = it->second.object.get();
        if (o == nullptr) {
            w.RemoveObject(it->first);
            it = s.objects.erase(it);
            continue;
        }
        // Most colliders never move: only a transform moved since the last step has a new pose.
        if (std::uint32_t moves = o->transform().moves(); moves != it->second.syncedMoves) {
            w.SetPose(it->first, PoseOf(*o));
            it->second.syncedMoves = moves;
        }
        ++it;
    }
    for (auto& [id, ref] : s.colliders) {
        Collider* c = ref.get();
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        ColliderDef def = c->Describe();
        if (!(def == c->synced_)) {
            c->synced_ = def;
            w.SetCollider(id, def);
        }
    }
    for (auto& [id, ref] : s.bodies)
        if (Rigidbody* b = ref.get()) b->SyncSettings();
    w.Step(Time::kFixedDeltaTime);
    for (PhysicsObjectId id : w.movedObjects()) {
        auto it = s.objects.find(id);
        if (it == s.objects.end()) continue;
        GameObject* o = it->second.object.get();
        auto pose = w.GetPose(id);
        if (o == nullptr || !pose) continue;
        o->transform().SetPosition(pose->position);
        o->transform().SetRotation(pose->rotation);
    }
    DispatchPending();
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, PhysicsHit& hit,
                      std::uint32_t layerMask, QueryTriggers triggers) {
    auto r = world().Raycast(origin, direction, maxDistance, layerMask, triggers);
    if (!r) return false;
    Collider* c = Resolve(r->collider.collider);
    if (c == nullptr) return false;
    hit = {c, r->point, r->normal, r->distance};
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    for (const ColliderRef& r : world().OverlapSphere(center, radius, layerMask, triggers))
        if (Collider* c = Resolve(r.collider)) out.push_back(c);
    return out;
}

void RegisterPhysicsTypes() {
    TypeRegistry::RegisterAll<BoxCollider, SphereCollider, CapsuleCollider, Rigidbody>();
}

}  // namespace engine
