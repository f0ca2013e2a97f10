#pragma once
// A customer: wanders between walk points, then walks to a free interaction spot of a random
// worker, watches the worker's performance (emoji bubbles, a burst of cash), gives the spot
// back and wanders again. Customers never pay: the player's income comes from Revenue. An
// ordinary customer saves its ground position every second under its AIActorId.
//
// A VIP customer is the same component with a header image (VipHeaderImage set). It waits on
// its tile, tagged "VipActor" with a sphere trigger the avatar touches, and wanders without
// visiting workers until bought through the VIP offer: then it becomes an ordinary customer and
// its vipEarning joins Revenue for good (its saved key marks it as bought in later scenes). It
// exists only while the remote VIP switch is on and review mode is off. A declined VIP stays,
// out of reach (header hidden, trigger lifted away) for a minute, then is offered again.
//
// A customer that has moved less than 0.1 units in 1.25 s while walking somewhere is released:
// it drops its destination, gives back a spot it holds and wanders on for 5 to 9 s. One that is
// cut off from the rest of the walkable area (it cannot reach a place the spawner reaches) is
// put back at the spawner instead.
//
// A customer never stays off the walkable area once the scene's area is baked and no rebake is
// on its way: one that has not stood on this scene's area yet (its saved place lies off it, for
// instance a place of the previous layout) starts at the spawner, with one warning; one whose
// floor was rebaked away is put on the nearest floor, else at the spawner.
#include <cstdint>
#include <string>

#include "customers/Actor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
class SphereCollider;
}  // namespace engine

namespace game {

class EmojiController;
class Worker;

class AIController final : public Actor {
    MANSION_COMPONENT(AIController, Actor)

public:
    static constexpr float kStartPatrolTime = 1;         // [seconds] wandering after creation
    static constexpr float kUnboughtVipPatrolTime = 3600;  // [seconds]
    static constexpr float kArrivalDistance = 1;         // [units] ground distance and path left
    static constexpr float kGroundRayLength = 100;       // [units] walk-point floor check
    static constexpr float kBoostSpeedFactor = 1.8f;     // agent speed during double time
    static constexpr float kBoostAnimationSpeed = 1.5f;
    static constexpr float kTurnRate = 5;                // slerp factor per second while watching
    static constexpr float kSaveInterval = 1;            // [seconds] between position saves
    static constexpr float kCashBurstLifetime = 2;       // [seconds]
    static constexpr float kVipTriggerLift = 50;         // [units] a declined VIP's trigger goes up
    static constexpr float kVipOfferAgainDelay = 60;     // [seconds] before a declined VIP is offered again
    static constexpr float kStuckDistance = 0.1f;        // [units]
    static constexpr float kStuckTime = 1.25f;           // [seconds]
    static constexpr float kPlaceBackRadius = 3;         // [units] floor this near takes a stranded customer

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void AcquireVipActor();
    // Holds the customer still until ResumeAIMovement, for as long as the VIP offer about it is up.
    void StopAIMovement();
    void ResumeAIMovement();
    void DisableAIColliderForAWhile();
    void ActivateAICollider();
    void SaveAIPosition();

    void Patroling();
    void SetDestinationWalkPoint();
    void SetDestinationWorker();
    void ReachedDestination(bool isDestinationWorker);
    void UpdateRotation();

    // "wandering", "searching", "visiting" or "watching", from the fields below.
    const char* StateName() const;

    // Set in the scene.
    int whatIsGround = -1;  // layers that count as floor under a walk point
    engine::Ref<EmojiController> Emoji;
    engine::Ref<engine::GameObject> earnedMoney;  // cash burst, copied at each performance
    engine::Ref<engine::GameObject> VipHeaderImage;  // VIPs only, until bought
    engine::Ref<engine::ParticleSystem> PurchaseParticle;
    std::int32_t vipEarning = 0;  // [cash/minute] joins Revenue when bought and at later scene starts

    // Run-time.
    engine::Vec3 walkPoint;
    bool destinationPointSet = false;
    engine::Ref<Worker> targetWorker;
    std::int32_t occupiedSpot = -1;  // index into targetWorker's spots; -1 while none is held
    float watchShow = 0;             // [seconds] of the performance left
    bool isWatchingShow = false;     // a performance was watched; its spot is still to be returned
    float patrolTimer = 0;           // [seconds] of wandering left
    bool unAcquiredVipActor = false;
    bool movementStopped = false;    // StopAIMovement holds until ResumeAIMovement or the offer is gone
    engine::Vec3 lastPosition;       // where the stuck check last saw the customer move from
    float lastPositionTimer = 0;     // [seconds] spent within kStuckDistance of lastPosition

private:
    bool IsWalking() const;
    // False while the customer is off the walkable area and this frame's tick must wait.
    bool KeepOnWalkableArea(engine::NavMeshAgent& a);
    bool CutOffFromWalkPoint() const;
    bool PlaceAtSpawner(engine::NavMeshAgent& a);
    void TrackProgress(float dt);
    void Release();
    void GiveSpotBack();
    void ShowCashBurst();
    engine::SphereCollider* VipTrigger() const;

    engine::Vec3 triggerCenter_;   // the VIP trigger's own centre, put back after a decline
    bool warnedNoPoints_ = false;
    bool warnedNoId_ = false;
    // It has stood on this scene's walkable area (after the scene's first bake: a customer of
    // a new layout may stand on what is left of the previous one until then).
    bool stoodOnArea_ = false;
    bool warnedOffArea_ = false;
    // The text of the last position saved and the ground point it was made from: a customer
    // standing still saves the same text again without formatting it again.
    std::string savedText_;
    float savedX_ = 0;
    float savedZ_ = 0;
};

}  // namespace game
