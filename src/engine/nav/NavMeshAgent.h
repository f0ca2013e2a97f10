#pragma once
// A character walking the walkable area. The agent owns its object's position while enabled:
// each frame (after Update) its object is placed where the agent stands.
#include "engine/core/Component.h"
#include "engine/nav/NavCrowd.h"

namespace engine {

class NavMeshAgent final : public Component {
    MANSION_COMPONENT(NavMeshAgent, Component)

public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    float speed = 3.5f;             // [Units: m/s]
    float acceleration = 8.0f;      // [Units: m/s²]
    float angularSpeed = 120.0f;    // [Units: degrees/s] turning while following a path
    float stoppingDistance = 0.0f;  // [Units: m]
    float radius = 0.5f;            // [Units: m]
    bool autoBraking = true;
    bool updateRotation = true;

    bool SetDestination(Vec3 target);
    Vec3 destination() const;
    void ResetPath();
    // A direct move along the surface (no path planning); slides along walls.
    void Move(Vec3 offset);
    bool Warp(Vec3 position);
    float remainingDistance() const;  // [Units: m] +infinity while a path is pending
    bool pathPending() const;
    bool hasPath() const;
    bool isOnNavMesh() const;
    Vec3 velocity() const;
    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);

    // The frame step of every agent (called by the walkable area's system).
    static void StepAll(float dt);

private:
    void PushParams();
    Quat TurnedRotation(Quat from, Vec3 velocity, float step);
    NavAgentId id_;
    NavAgentParams pushed_;  // what the crowd holds for id_
    bool stopped_ = false;
    Vec3 stoppedDestination_;
    bool hadDestination_ = false;
    // The last turn worked out, by the bits of what it was worked out from: an agent walking
    // straight or standing turned meets the same inputs frame after frame.
    struct Turn {
        bool known = false;
        Vec3 velocity;
        float step = 0;
        Quat from;
        Quat to;
    } turn_;
};

}  // namespace engine
