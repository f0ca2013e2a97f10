/*
 * Ties each component's fields and transform to one agent in the shared crowd. Enabling adds the
 * agent and lists the component for StepAll(), which hands changed fields to the crowd, advances
 * it once and copies the results back. Positions therefore flow from crowd to transform, and one
 * written straight to the transform is overwritten at the next step; Warp() is the way to
 * relocate. Stopping is handled here rather than in the crowd, by dropping the path and parking
 * its destination until the agent resumes.
 */
#include "engine/nav/NavMeshAgent.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {
namespace {
// Holds a component from OnEnable() to OnDisable(), even when the crowd refused it and id_ is
// empty. Refs can go dead in between, so test them before use.
std::vector<Ref<NavMeshAgent>>& Agents() {
    static std::vector<Ref<NavMeshAgent>> agents;
    return agents;
}
}  // namespace

void NavMeshAgent::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "speed", speed);
    Field(v, "acceleration", acceleration);
    Field(v, "angularSpeed", angularSpeed);
    Field(v, "stoppingDistance", stoppingDistance);
    Field(v, "radius", radius);
    Field(v, "autoBraking", autoBraking);
    Field(v, "updateRotation", updateRotation);
    State(v, "isStopped", stopped_);
    if (id_) {
        // Read-outs of the agent, for the inspector and dumps.
        Vec3 dest = destination();
        bool onMesh = isOnNavMesh();
        float remaining = remainingDistance();
        // Infinity stands for a path still pending; it is shown as -1, which no real length can
        // be.
        if (remaining == std::numeric_limits<float>::infinity()) remaining = -1;
        State(v, "destination", dest);
        State(v, "isOnNavMesh", onMesh);
        State(v, "remainingDistance", remaining);
    }
}

void NavMeshAgent::PushParams() {
    if (!id_) return;
    NavAgentParams p{radius, speed, acceleration, stoppingDistance, autoBraking};
    // Pushed every frame, changed seldom: the crowd already holds what it last accepted. Bits
    // are compared (a speed of -0 is not one of 0); refused values are offered, and refused,
    // again each time.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    if (bits(p.radius) == bits(pushed_.radius) && bits(p.speed) == bits(pushed_.speed) &&
        bits(p.acceleration) == bits(pushed_.acceleration) &&
        bits(p.stoppingDistance) == bits(pushed_.stoppingDistance) && p.autoBraking == pushed_.autoBraking)
        return;
    // Remembered only on acceptance, so pushed_ keeps matching what the crowd really uses.
    if (NavMesh::crowd().SetParams(id_, p)) pushed_ = p;
}

void NavMeshAgent::OnEnable() {
    NavCrowd& crowd = NavMesh::crowd();
    NavAgentParams p{radius, speed, acceleration, stoppingDistance, autoBraking};
    id_ = crowd.AddAgent(transform().position(), p);
    pushed_ = p;
    Agents().emplace_back(this);
}

void NavMeshAgent::OnDisable() {
    if (id_) NavMesh::crowd().RemoveAgent(id_);
    id_ = {};
    std::erase_if(Agents(), [this](const Ref<NavMeshAgent>& r) { return !r || r.get() == this; });
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!id_) return false;
    PushParams();
    // While stopped, the target is only parked: true here does not mean that a surface lies near
    // it. The crowd judges it on resuming.
    if (stopped_) {
        stoppedDestination_ = target;
        hadDestination_ = true;
        return true;
    }
    return NavMesh::crowd().SetDestination(id_, target);
}

Vec3 NavMeshAgent::destination() const {
    if (!id_) return transform().position();
    if (stopped_ && hadDestination_) return stoppedDestination_;
    return NavMesh::crowd().Destination(id_);
}

void NavMeshAgent::ResetPath() {
    // Forgets a parked destination too, or resuming would set off towards it.
    hadDestination_ = false;
    if (id_) NavMesh::crowd().ResetPath(id_);
}

void NavMeshAgent::Move(Vec3 offset) {
    if (!id_) return;
    NavCrowd& crowd = NavMesh::crowd();
    // Written back at once, so code running before the next StepAll() already sees the moved
    // position.
    if (crowd.Move(id_, offset)) transform().SetPosition(crowd.Position(id_));
}

bool NavMeshAgent::Warp(Vec3 position) {
    if (!id_) return false;
    NavCrowd& crowd = NavMesh::crowd();
    bool ok = crowd.Warp(id_, position);
    // On failure the object still goes to the requested point, where the crowd also keeps the
    // agent, off the surface.
    transform().SetPosition(ok ? crowd.Position(id_) : position);
    return ok;
}

float NavMeshAgent::remainingDistance() const {
    return id_ ? NavMesh::crowd().RemainingDistance(id_) : 0.0f;
}
bool NavMeshAgent::pathPending() const {
    return id_ && NavMesh::crowd().PathPending(id_);
}
bool NavMeshAgent::hasPath() const {
    return id_ && NavMesh::crowd().HasPath(id_);
}
bool NavMeshAgent::isOnNavMesh() const {
    return id_ && NavMesh::crowd().IsOnNavMesh(id_);
}
Vec3 NavMeshAgent::velocity() const {
    return id_ ? NavMesh::crowd().Velocity(id_) : Vec3{};
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == stopped_ || !id_) {
        stopped_ = stopped;
        return;
    }
    NavCrowd& crowd = NavMesh::crowd();
    if (stopped) {
        // Path state and destination must be read before ResetPath(), which discards both.
        hadDestination_ = crowd.HasPath(id_) || crowd.PathPending(id_);
        stoppedDestination_ = crowd.Destination(id_);
        crowd.ResetPath(id_);
        stopped_ = true;
    } else {
        stopped_ = false;
        if (hadDestination_) crowd.SetDestination(id_, stoppedDestination_);
    }
}

// Turns about the vertical towards the travel direction by at most `step` degrees. At 120
// degrees/s and a dt of 0.02 the step is 2.4, so a target 90 degrees away gets a Slerp fraction of
// about 0.027. An angle within the step returns the target itself, which also avoids dividing by a
// zero angle.
Quat NavMeshAgent::TurnedRotation(Quat from, Vec3 velocity, float step) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (turn_.known && same(turn_.velocity, velocity) && same(turn_.step, step) && same(turn_.from, from))
        return turn_.to;
    Quat target = Quat::LookRotation({velocity.x, 0, velocity.z});
    float angle = Angle(from, target);
    turn_ = {true, velocity, step, from, angle <= step ? target : Quat::Slerp(from, target, step / angle)};
    return turn_.to;
}

void NavMeshAgent::StepAll(float dt) {
    NavCrowd& crowd = NavMesh::crowd();
    auto& agents = Agents();
    // Dead refs go first because the loops below dereference every entry unchecked.
    std::erase_if(agents, [](const Ref<NavMeshAgent>& r) { return !r; });
    for (auto& r : agents) r->PushParams();
    crowd.Update(dt);
    for (auto& r : agents) {
        NavMeshAgent* a = r.get();
        if (!a->id_) continue;
        Transform& t = a->transform();
        t.SetPosition(crowd.Position(a->id_));
        Vec3 v = crowd.Velocity(a->id_);
        // The squared limit equals 0.01 m/s; below it the agent keeps its heading, since so small
        // a velocity gives no dependable direction.
        if (a->updateRotation && v.SqrLength() > 1e-4f && dt > 0)
            t.SetRotation(a->TurnedRotation(t.rotation(), v, a->angularSpeed * dt));
    }
}

}  // namespace engine
