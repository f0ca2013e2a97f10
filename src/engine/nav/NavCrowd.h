#pragma once
// Characters that walk the surface of a NavWorld: path following, direct moves, warps.
//
// An agent stands on the surface (its position is snapped onto it) or is off it. An agent off
// the surface stands still: it neither follows a path nor moves, and it says so once in the log
// when asked to move. It lands as soon as a bake puts surface under it, or a Warp() does.
//
// SetDestination() only queues the path search; Update() plans a bounded number of queued
// paths per call (oldest first) and then advances every agent, so a burst of requests is
// spread over frames. While a path is pending the agent keeps to whatever path it had.
//
// When the world rebakes, agents whose polygon was rebuilt are snapped onto the new surface
// and agents whose path crossed rebuilt tiles plan again, so they route around new obstacles.
//
// Agents do not avoid each other. Main thread only; the world must outlive the crowd.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/nav/NavWorld.h"

class dtNavMeshQuery;
class dtPathCorridor;

namespace engine {

struct NavAgentParams {
    float radius = 0.4f;            // [Units: m, limit: >= 0] kept for avoidance; the clearance
                                    // from walls is the radius the world was baked for
    float speed = 3.5f;             // [Units: m/s, limit: >= 0] top speed along a path
    float acceleration = 8.0f;      // [Units: m/s², limit: > 0] also the braking rate
    float stoppingDistance = 0.0f;  // [Units: m, limit: >= 0] stops this far before the end
    bool autoBraking = true;        // slow down so as to stop at the end instead of overshooting
};

struct NavAgentId {
    std::uint32_t value = 0;  // never reused within one crowd; 0 is "none"
    // Where the crowd keeps the agent, so a lookup is one array read. Slots are reused after a
    // removal; `value` tells a stale id from the slot's new agent.
    std::uint32_t slot = 0;
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const NavAgentId&) const = default;
};

class NavCrowd {
public:
    explicit NavCrowd(NavWorld& world);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // The agent is snapped onto the surface within the world's snapHalfExtents; off it, it
    // stays at `position`. The empty id (logged) for bad parameters.
    NavAgentId AddAgent(Vec3 position, const NavAgentParams& params = {});
    bool RemoveAgent(NavAgentId id);
    bool Contains(NavAgentId id) const { return Find(id) != nullptr; }
    std::size_t AgentCount() const { return agents_.size(); }

    bool SetParams(NavAgentId id, const NavAgentParams& params);
    const NavAgentParams* Params(NavAgentId id) const;
    bool SetSpeed(NavAgentId id, float speed);  // [Units: m/s]

    // Queues a path to the surface point nearest `destination` (within snapHalfExtents). False
    // when the agent is off the surface or no surface lies near the destination; the agent then
    // keeps its previous path.
    bool SetDestination(NavAgentId id, Vec3 destination);
    // Drops the path; the agent stops where it is.
    bool ResetPath(NavAgentId id);
    // Moves by `offset` along the surface right now, sliding along walls; a path the agent
    // follows is kept. False when the agent is off the surface.
    bool Move(NavAgentId id, Vec3 offset);
    // Puts the agent at the surface point nearest `position`. A destination is kept and planned
    // again from there. False (the agent is then off the surface at `position`) when no surface
    // is near.
    bool Warp(NavAgentId id, Vec3 position);

    // Advances every agent by `dt` seconds of game time.
    void Update(float dt);

    // Per-agent state. Unknown ids read as an agent at the origin, off the surface, at rest.
    bool IsOnNavMesh(NavAgentId id) const;
    Vec3 Position(NavAgentId id) const;     // [Units: m]
    Vec3 Velocity(NavAgentId id) const;     // [Units: m/s] horizontal, as actually moved
    Vec3 Destination(NavAgentId id) const;  // the snapped destination; the position when none
    bool HasPath(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    NavPathStatus PathStatus(NavAgentId id) const;
    // Length of the path's corners from the agent to the end [Units: m]: 0 without a path or
    // once arrived (at most stoppingDistance when that is set); +infinity while the path is
    // pending, since it is not known yet.
    float RemainingDistance(NavAgentId id) const;

    // Paths planned per Update at most; the rest wait for later calls. [limit: >= 1]
    void SetPlansPerUpdate(int plans);
    int plansPerUpdate() const { return plansPerUpdate_; }

private:
    struct Agent;
    Agent* Find(NavAgentId id);
    const Agent* Find(NavAgentId id) const;
    bool Land(Agent& a, Vec3 position);
    void WarnOffMesh(Agent& a, const char* what);
    void Queue(Agent& a);
    void Plan(Agent& a);
    void Step(Agent& a, float dt);
    bool MoveTo(Agent& a, Vec3 target);
    void Refresh(Agent& a);
    void Prove(Agent& a);
    bool KeepCorners(Agent& a);
    float LengthFrom(Agent& a, Vec3 corner);
    void OnMeshChanged();
    void Attach();

    NavWorld& world_;
    ScopedConnection meshChanged_;
    dtNavMesh* attachedMesh_ = nullptr;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::vector<std::unique_ptr<Agent>> agents_;  // dense; Update walks it in order
    std::vector<Agent*> slots_;                   // by NavAgentId::slot; null where free
    std::vector<std::uint32_t> freeSlots_;
    std::deque<std::pair<NavAgentId, std::uint32_t>> requests_;  // agent, request serial
    std::vector<float> scratch_;                                 // corner buffer of LengthFrom()
    std::vector<std::uint32_t> pathScratch_;                     // polygon buffer of Plan()
    std::vector<std::uint8_t> signatureScratch_;                 // of KeepCorners()
    std::uint64_t meshGeneration_ = 0;                           // counts the surface's changes
    std::uint32_t nextId_ = 1;
    int plansPerUpdate_ = 8;
};

}  // namespace engine
