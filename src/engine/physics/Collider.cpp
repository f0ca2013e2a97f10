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
    // Tracked objects whose transform moved since their pose was last given to the world, in
    // the order they first moved: most never move, so the step looks at these only.
    std::vector<PhysicsObjectId> moved;
    // By id: the world numbers colliders from 1 and never reuses an id, so trigger events
    // resolve by index (a slot per collider ever made, emptied when it goes).
    std::vector<Ref<Collider>> colliders;
    // Enabled colliders, whose fields may be written at any time (tweens, upgrades, the
    // inspector): the step compares each one's description with what the world has.
    std::vector<Ref<Collider>> enabled;
    std::unordered_map<PhysicsObjectId, Ref<Rigidbody>> bodies;
    std::vector<Ref<Rigidbody>> bodyList;  // the same bodies, in the order they joined
    // Trigger events being delivered, kept between steps so that a step allocates nothing; a
    // callback that ends pairs delivers their exits with a buffer of its own.
    std::vector<TriggerEvent> delivering;
    int dispatchDepth = 0;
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

bool Collider::Described() const {
    // synced_ is always a Describe() result: only the fields Describe fills in can differ.
    return synced_.enabled && synced_.center == center && synced_.isTrigger == isTrigger &&
           synced_.layer == std::clamp(gameObject().layer(), 0, kPhysicsLayerCount - 1) &&
           ShapeDescribes(synced_);
}

void Collider::KeepHandlers() {
    const GameObject& o = gameObject();
    handlers_ = 0;
    for (const auto& c : o.components())
        for (TriggerPhase p : {TriggerPhase::Enter, TriggerPhase::Stay, TriggerPhase::Exit})
            if (c->KnownType().Overrides(CallbackOf(p))) handlers_ |= 1u << static_cast<unsigned>(p);
    handlersKnown_ = true;
    handlersAt_ = o.componentChanges();
}

// Asked twice per trigger event and nearly always answered from the kept mask: the scan stays
// out of line so that this inlines into the delivery loop.
inline bool Collider::ObjectHandles(TriggerPhase phase) {
    if (!handlersKnown_ || handlersAt_ != gameObject().componentChanges()) KeepHandlers();
    return ((handlers_ >> static_cast<unsigned>(phase)) & 1u) != 0;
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
        if (s.colliders.size() <= id_) s.colliders.resize(std::size_t{id_} + 1);
        s.colliders[id_] = this;
    } else {
        s.world->SetColliderEnabled(id_, true);
    }
    s.enabled.emplace_back(this);
}

void Collider::OnDisable() {
    if (id_ == kNoCollider) return;
    PhysicsState& s = State();
    std::erase(s.enabled, Ref<Collider>(this));
    s.world->SetColliderEnabled(id_, false);
    Physics::DispatchPending();
}

void Collider::OnDestroy() {
    if (id_ == kNoCollider) return;
    PhysicsState& s = State();
    std::erase(s.enabled, Ref<Collider>(this));
    s.world->RemoveCollider(id_);
    s.colliders[id_] = nullptr;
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
bool BoxCollider::ShapeDescribes(const ColliderDef& def) const {
    return def.shape == ColliderShape::Box &&
           def.size == Vec3{std::max(size.x, 1e-4f), std::max(size.y, 1e-4f), std::max(size.z, 1e-4f)};
}

void SphereCollider::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "radius", radius);
}
void SphereCollider::DescribeShape(ColliderDef& def) const {
    def.shape = ColliderShape::Sphere;
    def.radius = std::max(radius, 1e-4f);
}
bool SphereCollider::ShapeDescribes(const ColliderDef& def) const {
    return def.shape == ColliderShape::Sphere && def.radius == std::max(radius, 1e-4f);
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
bool CapsuleCollider::ShapeDescribes(const ColliderDef& def) const {
    return def.shape == ColliderShape::Capsule && def.radius == std::max(radius, 1e-4f) &&
           def.height == std::max(height, 0.0f);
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
    if (inWorld_) {
        s.bodies[id] = this;
        s.bodyList.emplace_back(this);
    }
}

void Rigidbody::OnDisable() {
    if (!inWorld_) return;
    PhysicsState& s = State();
    PhysicsObjectId id = Physics::IdOf(gameObject());
    velocity_ = velocity();
    s.world->RemoveRigidBody(id);
    s.bodies.erase(id);
    std::erase(s.bodyList, Ref<Rigidbody>(this));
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
    for (auto& [id, tracked] : s.objects)
        if (GameObject* o = tracked.object.get()) o->transform().CancelMoveNotice();
    s.world = std::make_unique<PhysicsWorld>();
    s.objects.clear();
    s.moved.clear();
    s.colliders.clear();
    s.enabled.clear();
    s.bodies.clear();
    s.bodyList.clear();
    Transform::SetMoveListener(&Physics::OnMoved);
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
    o.transform().NotifyNextMove();
}

void Physics::Untrack(GameObject& o) {
    PhysicsState& s = State();
    PhysicsObjectId id = IdOf(o);
    if (s.bodies.contains(id)) return;
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col != nullptr && col->id_ != kNoCollider) return;
    s.world->RemoveObject(id);
    s.objects.erase(id);
    std::erase(s.moved, id);
    o.transform().CancelMoveNotice();
}

void Physics::OnMoved(Transform& t) {
    State().moved.push_back(IdOf(t.gameObject()));
}

Collider* Physics::Resolve(ColliderId id) {
    auto& colliders = State().colliders;
    return id < colliders.size() ? colliders[id].get() : nullptr;
}

void Physics::DispatchPending() {
    PhysicsState& s = State();
    if (s.world->pendingTriggerEvents() == 0) return;
    // A callback that disables or destroys a collider delivers its exits at once, from here.
    std::vector<TriggerEvent> nested;
    std::vector<TriggerEvent>& events = s.dispatchDepth == 0 ? s.delivering : nested;
    s.world->TakeTriggerEvents(events);
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(s.dispatchDepth);
    for (const TriggerEvent& e : events) {
        Collider* a = Resolve(e.a.collider);
        Collider* b = Resolve(e.b.collider);
        if (a == nullptr || b == nullptr) continue;
        Ref<Collider> ra(a), rb(b);
        // Each side's handlers are looked for only when it is its turn: the first side's
        // callbacks may add or remove components on the second.
        if (a->ObjectHandles(e.phase)) Deliver(a->gameObject(), e.phase, *b);
        if (ra && rb && rb->ObjectHandles(e.phase)) Deliver(rb->gameObject(), e.phase, *ra);
    }
}

void Physics::Step() {
    PhysicsState& s = State();
    PhysicsWorld& w = *s.world;
    w.SetGravity(Application::gravity);
    // Poses reach the world in the order the objects first moved.
    for (std::size_t i = 0; i < s.moved.size(); ++i) {
        PhysicsObjectId id = s.moved[i];
        auto it = s.objects.find(id);
        if (it == s.objects.end()) continue;
        GameObject* o = it->second.object.get();
        if (o == nullptr) {
            w.RemoveObject(id);
            s.objects.erase(it);
            continue;
        }
        if (std::uint32_t moves = o->transform().moves(); moves != it->second.syncedMoves) {
            w.SetPose(id, PoseOf(*o));
            it->second.syncedMoves = moves;
        }
        o->transform().NotifyNextMove();
    }
    s.moved.clear();
    for (std::size_t i = 0; i < s.enabled.size(); ++i) {
        Collider* c = s.enabled[i].get();
        if (c == nullptr || !c->isActiveAndEnabled() || c->Described()) continue;
        c->synced_ = c->Describe();
        w.SetCollider(c->id_, c->synced_);
    }
    for (std::size_t i = 0; i < s.bodyList.size(); ++i)
        if (Rigidbody* b = s.bodyList[i].get()) b->SyncSettings();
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
