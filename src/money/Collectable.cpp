#include "money/Collectable.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "game/Avatar.h"
#include "game/Port.h"

namespace game {

using engine::Vec3;

namespace {

constexpr Vec3 kStretchedScale{1.25f, 1.25f, 4.0f};
constexpr float kSpinSpeed = 90.0f;    // [degrees / second] of a landed item
constexpr float kFollowHeight = 2.0f;  // [units] above the avatar's origin
constexpr float kFollowRate = 5.0f;    // [1 / second] of the pickup's chase

float SignOf(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

// The physics step integrates velocity before position, which puts every body g * dt * t / 2
// below the textbook parabola at time t (about 0.27 units at the end of a 1.35 s launch under
// twice the default gravity). Launching g * dt / 2 faster cancels that exactly at every step.
Vec3 IntegratorCorrected(Vec3 velocity, Vec3 gravity) {
    return velocity - gravity * (engine::Time::kFixedDeltaTime * 0.5f);
}

// A body's velocity set while the physics world still holds it as kinematic is dropped (the
// kinematic flag reaches the world only at the next step, and turning a body dynamic stops it),
// so the body re-enters the world already dynamic and moving.
void LaunchBody(engine::Rigidbody& body, Vec3 velocity) {
    body.SetEnabled(false);
    body.isKinematic = false;
    body.useGravity = true;
    body.SetVelocity(velocity);
    body.SetEnabled(true);
}

}  // namespace

std::vector<Collectable*>& Collectable::LaunchedList() {
    // Never destroyed: items still alive when the program ends leave it in their destructors.
    static auto* list = new std::vector<Collectable*>();
    return *list;
}

Collectable::~Collectable() {
    if (launched_) std::erase(LaunchedList(), this);
}

void Collectable::Describe(engine::ComponentType& t) {
    t.Method("DestroyAfter", &Collectable::DestroyAfter);
}

void Collectable::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "flightTimer", flightTimer);
    engine::State(v, "reward", reward);
}

void Collectable::Start() {
    transform().SetLocalScale(Vec3::Zero());
    Invoke("DestroyAfter", kExpiryDelay);
}

engine::Routine Collectable::InstantiateCollectable(int _amount, Vec3 _position,
                                                    engine::Ref<engine::GameObject> _prefab,
                                                    engine::Ref<engine::Transform> _target) {
    while (_amount > 0) {
        --_amount;
        const engine::GameObject* prefab = _prefab.get();
        if (prefab == nullptr) {
            engine::Log::Error("Collectable.InstantiateCollectable: the cash template is missing");
            co_return;
        }
        engine::GameObject* item = engine::Instantiate(*prefab, _position, engine::Quat::Identity());
        if (Collectable* collectable = item->GetComponent<Collectable>()) {
            // Checked afresh for every item: once the target is gone the rest rise and vanish.
            if (engine::Transform* target = _target.get())
                collectable->StartFlight(*target);
            else
                collectable->StartFlight();
        } else {
            engine::Log::Error("Collectable.InstantiateCollectable: '" + prefab->name() +
                               "' has no Collectable");
        }
        co_await engine::WaitSeconds{kSpawnInterval};
    }
}

void Collectable::StartFlight() {
    StartCoroutine(flightTarget());
}

void Collectable::StartFlight(engine::Transform& _target) {
    StartCoroutine(flightTarget(engine::Ref<engine::Transform>(&_target)));
}

void Collectable::StartFlight(Vec3 _target, std::int32_t _reward) {
    reward = _reward;
    if (!launched_) {
        launched_ = true;
        LaunchedList().push_back(this);
    }
    for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) c->SetEnabled(true);
    auto* body = GetComponent<engine::Rigidbody>();
    if (body == nullptr) body = gameObject().AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    StartCoroutine(flightTarget(_target));
}

engine::Routine Collectable::flightTarget() {
    engine::Transform& t = transform();
    engine::Tweens::Scale(t, Vec3::One(), 0.33f);
    Vec3 drift{engine::Random::Range(-2.0f, 2.0f), 0, engine::Random::Range(-2.0f, 2.0f)};
    engine::Tweens::Move(t, t.position() + Vec3{0, 5, 0} + drift, 1.0f);
    co_await engine::WaitSeconds{0.66f};
    if (!enabled()) co_return;
    engine::Destroy(&gameObject(), 0.33f);
}

engine::Routine Collectable::flightTarget(engine::Ref<engine::Transform> _target) {
    engine::Transform& t = transform();
    t.Rotate({0, 90, 0});
    t.SetLocalScale(Vec3::Zero());
    engine::Tweens::NewSequence()
        .Append(engine::Tweens::Scale(t, kStretchedScale, 0.5f))
        .Append(engine::Tweens::Scale(t, Vec3{0.5f, 0.5f, 0.5f}, 0.5f));
    engine::Tweens::RotateBy(t, {0, 180, 0}, 1.0f);

    const Vec3 start = t.position();
    const Vec3 top = start + Vec3{0, 6, 0};
    Vec3 last = _target ? _target->position() : start;
    constexpr float rate = 1.2f;
    for (bool first = true;; first = false) {
        if (!first && flightTimer > flightTime) {
            engine::Destroy(&gameObject());
            co_return;
        }
        if (!enabled()) co_return;
        Vec3 a = engine::Lerp(start, top, engine::Clamp01(flightTimer * rate));
        Vec3 end = last;
        if (_target) end = last = _target->position();  // a destroyed target keeps its last place
        Vec3 b = engine::Lerp(top, end, engine::Clamp01(flightTimer * rate));
        t.SetPosition(engine::Lerp(a, b, engine::Clamp01(flightTimer)));
        flightTimer += engine::Time::deltaTime();
        co_await engine::EndOfFrame();
    }
}

engine::Routine Collectable::flightTarget(Vec3 _target) {
    co_await engine::WaitSeconds{engine::Random::Range(0.1f, 0.8f)};
    engine::Transform& t = transform();
    t.SetLocalScale(Vec3::Zero());
    engine::Tweens::Scale(t, kStretchedScale, 0.5f);

    LaunchData launch = CalculateLaunchData(_target);
    float remaining = launch.timeToTarget;
    if (auto* body = GetComponent<engine::Rigidbody>())
        LaunchBody(*body, IntegratorCorrected(launch.initialVelocity, engine::Application::gravity));

    // One frame's spin, kept while frames last the same (to the bit): the turn's sines are most
    // of a landed item's frame.
    bool spinKnown = false;
    float spinFor = 0;
    engine::Quat spin;
    while (enabled()) {
        float dt = engine::Time::deltaTime();
        if (remaining > 0) {
            remaining -= dt;
        } else {
            remaining = engine::kMaxFloat;  // so this branch runs once
            if (auto* body = GetComponent<engine::Rigidbody>()) {
                body->isKinematic = true;
                body->useGravity = false;
            }
            // The countdown runs on frames and the body on fixed steps, so at this frame it can
            // be up to one step short of the point; put it there. A picked-up item is left alone.
            if (!collected_) t.SetPosition(_target);
        }
        if (!spinKnown || std::memcmp(&dt, &spinFor, sizeof dt) != 0) {
            spin = engine::Quat::Euler({0, kSpinSpeed * dt, 0});
            spinFor = dt;
            spinKnown = true;
        }
        t.SetLocalRotation(t.localRotation() * spin);  // Transform::Rotate by the kept spin
        co_await engine::EndOfFrame();
    }
}

std::int32_t Collectable::Collect() {
    collected_ = true;
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->isKinematic = true;
    } else {
        engine::Log::Error("Collectable.Collect: '" + gameObject().Path() +
                           "' was never launched (no rigid body); only launched items can be collected");
    }
    if (Avatar* avatar = Port<Avatar>::Get()) StartCoroutine(FollowTarget(&avatar->AvatarTransform()));
    engine::Tweens::Scale(transform(), Vec3::Zero(), 0.5f);
    engine::Destroy(&gameObject(), 0.55f);
    return reward;
}

engine::Routine Collectable::FollowTarget(engine::Ref<engine::Transform> _target) {
    while (enabled() && _target) {
        engine::Transform& t = transform();
        Vec3 goal = _target->position() + Vec3{0, kFollowHeight, 0};
        t.SetPosition(
            engine::Lerp(t.position(), goal, engine::Clamp01(engine::Time::deltaTime() * kFollowRate)));
        co_await engine::EndOfFrame();
    }
}

void Collectable::DestroyAfter() {
    // A gold bar that nobody took lets the cash machines throw the next one.
    if (currentGoldBar.get() == this) currentGoldBar.Reset();
    engine::Tweens::Scale(transform(), Vec3::Zero(), 0.25f);
    engine::Destroy(&gameObject(), 0.3f);
}

Collectable::LaunchData Collectable::CalculateLaunchData(Vec3 target) const {
    return CalculateLaunchData(transform().position(), target, engine::Application::gravity);
}

Collectable::LaunchData Collectable::CalculateLaunchData(Vec3 from, Vec3 target, Vec3 gravity) {
    const float g = gravity.y;
    const float h = target.y + 4.0f;  // apex height above the launch point
    const Vec3 dXZ{target.x - from.x, 0, target.z - from.z};
    const float dY = target.y - from.y;
    const float t = std::sqrt(-2.0f * h / g) + std::sqrt(2.0f * (dY - h) / g);
    const float vY = std::sqrt(-2.0f * g * h);
    return {dXZ / t + Vec3{0, vY, 0} * -SignOf(g), t};
}

}  // namespace game
