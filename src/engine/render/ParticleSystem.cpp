#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// The frame phase is registered on demand. Engine::Reset drops every system, and with it the
// token captured here, so the next live particle system registers the phase again.
std::weak_ptr<int>& PhaseToken() {
    static std::weak_ptr<int> token;
    return token;
}

// The live systems that may have something to do, in the order they became live (liveSerial_).
std::vector<Ref<ParticleSystem>>& BusySystems() {
    static std::vector<Ref<ParticleSystem>> systems;
    return systems;
}

std::uint64_t& NextLiveSerial() {
    static std::uint64_t serial = 0;
    return serial;
}

}  // namespace

void ParticleSystem::SimulateBusy() {
    auto& busy = BusySystems();
    std::vector<Ref<ParticleSystem>> snapshot = busy;  // a finishing system may destroy or disable itself
    float dt = Time::deltaTime();
    for (const Ref<ParticleSystem>& r : snapshot)
        if (ParticleSystem* s = r.get(); s != nullptr && s->isActiveAndEnabled()) s->Simulate(dt);
    std::erase_if(busy, [](const Ref<ParticleSystem>& r) {
        ParticleSystem* s = r.get();
        if (s != nullptr && s->isActiveAndEnabled() && !s->Idle()) return false;
        if (s != nullptr) s->busy_ = false;
        return true;
    });
}

void ParticleSystem::MarkBusy() {
    if (busy_) return;
    busy_ = true;
    auto& busy = BusySystems();
    std::erase_if(busy, [](const Ref<ParticleSystem>& r) { return !r; });
    auto at = std::upper_bound(
        busy.begin(), busy.end(), liveSerial_,
        [](std::uint64_t serial, const Ref<ParticleSystem>& r) { return serial < r->liveSerial_; });
    busy.insert(at, Ref<ParticleSystem>(this));
}

void ParticleSystem::Describe(ComponentType& t) {
    t.Method("Play", [](Component& c) { static_cast<ParticleSystem&>(c).Play(); });
    t.Method("Stop", [](Component& c) { static_cast<ParticleSystem&>(c).Stop(); });
    t.Method("Clear", [](Component& c) { static_cast<ParticleSystem&>(c).Clear(); });
}

void ParticleSystem::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "duration", duration);
    Field(v, "looping", looping);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "startLifetime", startLifetime);
    Field(v, "startSpeed", startSpeed);
    Field(v, "startSize", startSize);
    Field(v, "startColor", startColor);
    Field(v, "gravityModifier", gravityModifier);
    Field(v, "rateOverTime", rateOverTime);
    Field(v, "burstCount", burstCount);
    Field(v, "coneAngle", coneAngle);
    Field(v, "maxParticles", maxParticles);
    Field(v, "stopAction", stopAction);
    Field(v, "randomSeed", randomSeed);
    State(v, "isPlaying", playing_);
    State(v, "time", time_);
    int count = static_cast<int>(particles_.size());
    State(v, "particleCount", count);
}

void ParticleSystem::OnEnable() {
    if (PhaseToken().expired()) {
        auto token = std::make_shared<int>(0);
        PhaseToken() = token;
        Engine::Get().AddSystem(Phase::AfterUpdate, "particles", [token] { SimulateBusy(); });
    }
    awakePlayPending_ = true;
    // Disabled and enabled again before a step dropped it, it is still listed at its old place;
    // it goes behind every system that became live before it now.
    if (busy_) std::erase_if(BusySystems(), [this](const Ref<ParticleSystem>& r) { return r.get() == this; });
    busy_ = false;
    liveSerial_ = ++NextLiveSerial();
    MarkBusy();
}

void ParticleSystem::OnDisable() {
    // Still listed as busy, it is skipped and dropped by the next step.
    playing_ = emitting_ = cycleStartPending_ = finishPending_ = awakePlayPending_ = false;
    particles_.clear();
}

void ParticleSystem::OnDestroy() {
    if (detachedRoot_) RemoveDetachedIfQuiet(this);
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) return PlaySelf();
    for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>()) s->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) return StopSelf();
    for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>()) s->StopSelf();
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        particles_.clear();
        return;
    }
    for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>()) s->particles_.clear();
}

void ParticleSystem::Detach() {
    transform().SetParent(nullptr, true);
    // Every system of the effect looks at the whole when it finishes: the one detached may be
    // over while a child still has sparks in the air, or the other way round.
    const Ref<GameObject> root(&gameObject());
    for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        s->detachedRoot_ = root;
    finishPending_ = true;
    if (isActiveAndEnabled()) MarkBusy();
}

void ParticleSystem::PlaySelf() {
    if (emitting_) return;
    if (!seeded_) {
        // Seeded at the first play, not on wake, so a seed set in code after AddComponent counts.
        std::uint32_t seed =
            randomSeed != 0 ? static_cast<std::uint32_t>(randomSeed) : handle().index * 2654435761u;
        rng_ = seed != 0 ? seed : 1;
        seeded_ = true;
    }
    playing_ = emitting_ = cycleStartPending_ = finishPending_ = true;
    time_ = 0;
    emitDebt_ = 0;
    if (isActiveAndEnabled()) MarkBusy();
}

void ParticleSystem::StopSelf() {
    playing_ = emitting_ = cycleStartPending_ = awakePlayPending_ = false;
}

float ParticleSystem::NextRandom() {
    // xorshift32: the effect's own sequence, so effects never shift the game's random draws.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
    const Transform& t = transform();
    Vec3 origin = t.position();
    Quat rotation = t.rotation();
    float maxAngle = std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap around +y.
        float cosTheta = 1.0f - NextRandom() * (1.0f - std::cos(maxAngle));
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = NextRandom() * 2.0f * kPi;
        Vec3 dir = rotation * Vec3{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.lifetime = std::max(startLifetime, 1e-4f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    dt = std::max(dt, 0.0f);
    if (awakePlayPending_) {
        awakePlayPending_ = false;
        if (playOnAwake) PlaySelf();
    }
    Vec3 gravity = Application::gravity * gravityModifier;
    std::erase_if(particles_, [&](Particle& p) {
        p.age += dt;
        if (p.age >= p.lifetime) return true;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        return false;
    });

    if (emitting_) {
        float cycle = std::max(duration, 1e-3f);
        if (cycleStartPending_) {
            cycleStartPending_ = false;
            Emit(burstCount);
        }
        // Rate emission up to the cycle's end, then either a new cycle or the end of emission.
        float remaining = dt;
        while (emitting_ && remaining > 0) {
            float step = std::min(remaining, cycle - time_);
            emitDebt_ += rateOverTime * step;
            int n = static_cast<int>(std::floor(emitDebt_));
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
            time_ += step;
            remaining -= step;
            if (time_ >= cycle - 1e-6f) {
                if (looping) {
                    time_ = 0;
                    Emit(burstCount);
                } else {
                    time_ = cycle;
                    emitting_ = false;
                }
            }
        }
    }

    if (!emitting_ && particles_.empty() && finishPending_) Finish();
}

void ParticleSystem::Finish() {
    playing_ = finishPending_ = false;
    switch (stopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            gameObject().SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            Engine::Get().Destroy(&gameObject());
            break;
    }
    if (detachedRoot_) RemoveDetachedIfQuiet(nullptr);
}

void ParticleSystem::RemoveDetachedIfQuiet(const ParticleSystem* leaving) {
    GameObject* root = detachedRoot_.get();
    if (root == nullptr || root->IsDestroyRequested()) return;
    for (const ParticleSystem* s : root->GetComponentsInChildren<ParticleSystem>(true))
        if (s != leaving && !s->IsDestroyRequested() && s->IsAlive()) return;
    Engine::Get().Destroy(root);
}

}  // namespace engine
