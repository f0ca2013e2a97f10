/*
 * Drives one customer, frame by frame, between wandering, walking to a worker's spot and watching
 * the show there. Update first makes sure the agent stands on walkable floor, then lets watchShow,
 * patrolTimer and targetWorker, in that order, decide what happens. Arriving at a worker pays out
 * and starts the show; when it ends the spot is returned and wandering begins again. A customer
 * that makes no headway is released by TrackProgress and sent elsewhere. A VIP with a header image
 * wanders until AcquireVipActor turns it into an ordinary customer by running Start a second time.
 */
#include "customers/AIController.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "customers/AISpawner.h"
#include "customers/EmojiController.h"
#include "customers/SavedPosition.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ParticleSystem.h"
#include "establishment/Worker.h"
#include "game/Avatar.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/Port.h"
#include "game/ScreenState.h"
#include "services/game/RemoteData.h"

namespace game {

using engine::Vec3;

namespace {

// A whole number of seconds from min to max, both included.
float RandomSeconds(int min, int max) {
    // The upper bound of Range is excluded, hence the + 1: RandomSeconds(2, 4) gives 2, 3 or 4.
    return static_cast<float>(engine::Random::Range(min, max + 1));
}

// Height is left out because a walk point at a worker's spot is stored with y = 0, whatever the
// floor's height. From (0, 5, 0) to (3, 0, 4) is 5.
float GroundDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Set every frame: looked up once.
const int kSpeedParameter = engine::Animator::ParameterId("Speed");
const int kInteractParameter = engine::Animator::ParameterId("Interact");

// Above a walk point placed right on the floor, so the floor check's ray does not start inside
// (or exactly on) the floor collider it should find.
constexpr float kGroundRayLift = 0.5f;  // [units]

// For log lines only. snprintf cuts the text to the buffer if the coordinates are huge.
std::string PlaceText(Vec3 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.z));
    return buffer;
}

// This scene's own walkable area is baked. Until then an agent may stand on what the previous
// layout left behind, or on nothing at all, and neither says anything about its place.
bool WalkableAreaBaked() {
    // Where the manager has a surface, its own bake count decides, even if the shared world still
    // reports a bake. The world is asked only when there is no manager or no surface.
    if (const GameManager* manager = GameManager::Instance.get())
        if (const engine::NavMeshSurface* surface = manager->navMesh.get()) return surface->bakeCount() > 0;
    return engine::NavMesh::world().IsBaked();
}

// A rebake is on its way and may still put floor under a customer (a tile just shown).
bool RebakePending() {
    return GameManager::Instance && GameManager::navMeshBakeTimer != GameManager::kNoRebakePending;
}

}  // namespace

// Start and DisableAIColliderForAWhile schedule SaveAIPosition and ActivateAICollider by these
// strings, so a renamed method must be changed in both places.
void AIController::Describe(engine::ComponentType& t) {
    t.Method("AcquireVipActor", &AIController::AcquireVipActor);
    t.Method("StopAIMovement", &AIController::StopAIMovement);
    t.Method("ResumeAIMovement", &AIController::ResumeAIMovement);
    t.Method("DisableAIColliderForAWhile", &AIController::DisableAIColliderForAWhile);
    t.Method("ActivateAICollider", &AIController::ActivateAICollider);
    t.Method("SaveAIPosition", &AIController::SaveAIPosition);
}

void AIController::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "whatIsGround", whatIsGround);
    engine::Field(v, "Emoji", Emoji);
    engine::Field(v, "earnedMoney", earnedMoney);
    engine::Field(v, "VipHeaderImage", VipHeaderImage);
    engine::Field(v, "PurchaseParticle", PurchaseParticle);
    engine::Field(v, "vipEarning", vipEarning);
    // What the customer is doing, for scene dumps and the inspector.
    std::string state = StateName();
    engine::State(v, "state", state);
    engine::State(v, "targetWorker", targetWorker);
    engine::State(v, "occupiedSpot", occupiedSpot);
    engine::State(v, "walkPoint", walkPoint);
    engine::State(v, "destinationPointSet", destinationPointSet);
    engine::State(v, "watchShow", watchShow);
    engine::State(v, "isWatchingShow", isWatchingShow);
    engine::State(v, "patrolTimer", patrolTimer);
    engine::State(v, "unAcquiredVipActor", unAcquiredVipActor);
    engine::State(v, "movementStopped", movementStopped);
    engine::State(v, "lastPosition", lastPosition);
    engine::State(v, "lastPositionTimer", lastPositionTimer);
}

// The tests follow the order Update uses. Watching comes first because patrolTimer and
// targetWorker are also set during a show.
const char* AIController::StateName() const {
    if (watchShow > 0) return "watching";
    if (patrolTimer > 0) return "wandering";
    if (targetWorker) return "visiting";
    return "searching";
}

engine::SphereCollider* AIController::VipTrigger() const {
    return GetComponent<engine::SphereCollider>();
}

// Without a header image this is an ordinary customer, which saves its place at intervals. With
// one it is a VIP, and the saved key tells whether it is still for sale or was bought earlier.
void AIController::Start() {
    Actor::Start();
    targetWorker = nullptr;
    patrolTimer = kStartPatrolTime;
    lastPosition = transform().position();
    lastPositionTimer = 0;

    if (!VipHeaderImage) {
        CancelInvoke("SaveAIPosition");  // a VIP bought just now runs this step a second time
        InvokeRepeating("SaveAIPosition", kSaveInterval, kSaveInterval);
        return;
    }

    if (!RemoteData::VIP_COSTUMER_ACTIVE() || RemoteData::REVIEW_MODE()) {
        engine::Destroy(&gameObject());
        return;
    }
    // Kept before anything lifts the trigger, so each lift starts from the original centre and
    // repeated ones do not add up.
    if (engine::SphereCollider* trigger = VipTrigger()) triggerCenter_ = trigger->center;
    // The presence of the key marks the VIP as bought, not its value: a text that cannot be read
    // still counts, and only the place is then replaced.
    if (!engine::PlayerPrefs::HasKey(AIActorId)) {
        unAcquiredVipActor = true;
        patrolTimer = kUnboughtVipPatrolTime;
        return;
    }

    // Bought in an earlier scene. Saving is not started again, so the key keeps the place where
    // the VIP was bought.
    std::string text = engine::PlayerPrefs::GetString(AIActorId, "0|0");
    std::optional<Vec3> place;
    // The parsed Vec2 carries z in its y, so "3|-2" becomes (3, kSpawnHeight, -2).
    if (std::optional<engine::Vec2> p = ParseSavedPosition(text)) {
        place = Vec3{p->x, AISpawner::kSpawnHeight, p->y};
    } else if (const AISpawner* spawner = AISpawner::Instance.get()) {
        engine::Log::Warning("AIController '" + gameObject().Path() + "': the saved position '" + text +
                             "' under '" + AIActorId +
                             "' is not a place (two numbers around '|'); the VIP starts at the spawner");
        place = spawner->transform().position();
    } else {
        engine::Log::Warning(
            "AIController '" + gameObject().Path() + "': the saved position '" + text + "' under '" +
            AIActorId + "' is not a place (two numbers around '|'); the VIP stays where the scene puts it");
    }
    if (place) {
        if (engine::NavMeshAgent* a = agent.get())
            a->Warp(*place);
        else
            transform().SetPosition(*place);
    }
    if (engine::SphereCollider* trigger = VipTrigger()) {
        trigger->SetEnabled(false);
        engine::Destroy(trigger);
    }
    gameObject().SetTag("Untagged");
    patrolTimer = RandomSeconds(5, 9);
    VipHeaderImage->SetActive(false);
    VipHeaderImage = nullptr;
    // A bought VIP pays vipEarning each time it starts in a scene, besides the payment
    // AcquireVipActor makes at the purchase.
    if (Avatar* avatar = Port<Avatar>::Get())
        avatar->SetRevenue(SaturatingAdd(avatar->Revenue(), vipEarning));
}

void AIController::Update() {
    // Start may have asked for this object's removal, as it does for a VIP that is switched off.
    // Such a customer must not move or take a spot any more.
    if (gameObject().IsDestroyRequested()) return;
    engine::NavMeshAgent* a = agent.get();
    // While the customer is off the walkable area nothing below runs, so its show, wander and
    // stuck timers all stand still.
    if (a == nullptr || !KeepOnWalkableArea(*a)) return;
    float dt = engine::Time::deltaTime();
    engine::Animator* anim = animator.get();

    // +infinity while a path is being planned: the customer is about to walk.
    if (anim != nullptr) anim->SetFloat(kSpeedParameter, engine::Clamp01(a->remainingDistance()));

    // Held only while this VIP's offer is up: should the offer never open (another popup was
    // up) or close by a path that does not resume it, the customer walks on by itself.
    if (movementStopped &&
        !(AISpawner::currentUnAcquiredVipAIController.get() == this && ScreenState::isPopupActive))
        movementStopped = false;

    const Avatar* avatar = Port<Avatar>::Get();
    bool boosted = avatar != nullptr && avatar->DoubleTimeRunning();
    // Written every frame, so a boost that starts or ends takes effect at the next Update, which
    // also corrects the plain speed that ResumeAIMovement sets during a boost.
    if (const GameManager* manager = GameManager::Instance.get())
        a->speed = movementStopped ? 0.0f : manager->agentSpeed * (boosted ? kBoostSpeedFactor : 1.0f);
    if (anim != nullptr) anim->SetSpeed(boosted ? kBoostAnimationSpeed : 1.0f);

    if (watchShow > 0) {
        UpdateRotation();
        watchShow -= dt;
        return;
    }

    // The first frame after a show. The spot must go back before the wandering branch clears
    // targetWorker, or the worker it belongs to would be lost and the spot would stay taken.
    if (isWatchingShow) {
        isWatchingShow = false;
        GiveSpotBack();
    }

    // Time spent wandering is counted here and nowhere else, so patrolTimer does not shrink during
    // a show.
    if (patrolTimer > 0) {
        Patroling();
        targetWorker = nullptr;
        patrolTimer -= dt;
    } else if (unAcquiredVipActor) {
        // Until bought, a VIP only wanders.
        patrolTimer = kUnboughtVipPatrolTime;
    } else {
        // When wandering ends in mid-walk, destinationPointSet is still true for the old walk
        // point. Clearing it lets a worker be chosen in this same frame. If none has a spot to
        // give, the flag stays false and the next frame tries again.
        if (!targetWorker) destinationPointSet = false;
        const GameManager* manager = GameManager::Instance.get();
        if (manager == nullptr || manager->workers.empty())
            patrolTimer = RandomSeconds(2, 7);
        else if (!destinationPointSet)
            SetDestinationWorker();
    }

    // Being near the point is not enough, since the path may still lead round a wall to reach it.
    // The remaining distance is infinite while a path is being planned, so that does not count as
    // an arrival either.
    if (destinationPointSet && GroundDistance(transform().position(), walkPoint) < kArrivalDistance &&
        a->remainingDistance() < kArrivalDistance) {
        ReachedDestination(static_cast<bool>(targetWorker));
        destinationPointSet = false;
    }

    TrackProgress(dt);
}

// Tells TrackProgress when standing still is a problem. A customer that is held, watching or
// without a destination is expected to stand.
bool AIController::IsWalking() const {
    return destinationPointSet && !movementStopped && watchShow <= 0;
}

// Returns true when the rest of Update may run. An agent that has lost the area is put on nearby
// floor if it once stood on this layout, otherwise at the spawner.
bool AIController::KeepOnWalkableArea(engine::NavMeshAgent& a) {
    const bool baked = WalkableAreaBaked();
    if (a.isOnNavMesh()) {
        // Set only once this scene's area is baked, so standing on a previous layout's floor does
        // not count as having had a place here.
        stoodOnArea_ = stoodOnArea_ || baked;
        return true;
    }
    if (!baked || RebakePending()) return false;

    const Vec3 here = transform().position();
    bool placed = false;
    if (stoodOnArea_) {
        engine::NavMeshHit floor;
        // If no floor lies within kPlaceBackRadius, or the warp fails, placed stays false and the
        // spawner is tried next.
        placed = engine::NavMesh::SamplePosition(here, floor, kPlaceBackRadius) && a.Warp(floor.position);
    }
    placed = placed || PlaceAtSpawner(a);
    const std::string who = "AIController '" + gameObject().Path() + "' (" + AIActorId + ")";
    if (!placed) {
        if (!warnedOffArea_)
            engine::Log::Warning(who + ": off the walkable area at " + PlaceText(here) +
                                 ", with no floor near it and no spawner place to go to; it waits");
        warnedOffArea_ = true;
        return false;
    }
    // Cleared on success, so the waiting warning appears once for each time the customer is
    // stranded, not once a frame.
    warnedOffArea_ = false;
    const std::string to = PlaceText(transform().position());
    if (stoodOnArea_) {
        engine::Log::Info(who + ": its floor at " + PlaceText(here) + " was rebaked away; placed back at " +
                          to);
    } else {
        // Its saved place lies off this layout's walkable area (a place of an earlier layout).
        engine::Log::Warning(who + ": its start " + PlaceText(here) +
                             " is not on the walkable area; it starts at the spawner " + to);
    }
    // From here on the customer has a place in this layout, so a later loss of floor is first
    // mended nearby and logged as a rebake.
    stoodOnArea_ = true;
    return true;
}

bool AIController::PlaceAtSpawner(engine::NavMeshAgent& a) {
    const AISpawner* spawner = AISpawner::Instance.get();
    return spawner != nullptr && a.Warp(spawner->transform().position());
}

// Compares two paths to the same walk point. Only when the one from here is incomplete and the one
// from the spawner is complete does moving the customer help. Without a spawner there is nothing
// to compare with and nowhere to move it.
bool AIController::CutOffFromWalkPoint() const {
    const AISpawner* spawner = AISpawner::Instance.get();
    if (spawner == nullptr) return false;
    const engine::NavWorld& world = engine::NavMesh::world();
    std::vector<Vec3> corners;
    if (world.FindPath(transform().position(), walkPoint, corners) == engine::NavPathStatus::Complete)
        return false;
    // A walk point that nobody reaches is the walk point's fault, not this customer's.
    return world.FindPath(spawner->transform().position(), walkPoint, corners) ==
           engine::NavPathStatus::Complete;
}

// lastPosition is an anchor, not the previous frame's place: it moves on only after kStuckDistance
// is covered. If that were 0.5, a slow customer covering 0.02 a frame would reset the timer about
// every 25 frames, while one jittering on the spot would run it up to kStuckTime.
void AIController::TrackProgress(float dt) {
    Vec3 here = transform().position();
    if (!IsWalking() || GroundDistance(here, lastPosition) >= kStuckDistance) {
        lastPosition = here;
        lastPositionTimer = 0;
        return;
    }
    lastPositionTimer += dt;
    if (lastPositionTimer > kStuckTime) Release();
}

void AIController::Release() {
    // Asked first, because the steps below may move the customer and choose another walkPoint, and
    // the answer depends on both.
    const bool cutOff = CutOffFromWalkPoint();
    if (targetWorker && !isWatchingShow) GiveSpotBack();
    targetWorker = nullptr;
    destinationPointSet = false;
    if (engine::NavMeshAgent* a = agent.get()) {
        a->ResetPath();
        // Stranded on a patch of floor the rest of the area does not join: every walk point
        // would strand it again.
        const Vec3 here = transform().position();
        if (cutOff && PlaceAtSpawner(*a))
            engine::Log::Info("AIController '" + gameObject().Path() + "' (" + AIActorId + "): cut off at " +
                              PlaceText(here) + "; placed back at the spawner");
    }
    // An unbought VIP keeps its timer, which Update refills by itself when it runs out.
    if (!unAcquiredVipActor) patrolTimer = RandomSeconds(5, 9);
    lastPosition = transform().position();
    lastPositionTimer = 0;
    // Chooses the next walk point at once instead of leaving the customer idle until the next
    // Update.
    Patroling();
}

// A spot's index is either in the worker's emptySpots or held by one customer, and this moves it
// back. Setting occupiedSpot to -1 keeps a second call from adding the same index twice. If the
// worker is gone, only the customer's side is cleared.
void AIController::GiveSpotBack() {
    if (Worker* worker = targetWorker.get())
        if (occupiedSpot >= 0) worker->emptySpots.push_back(occupiedSpot);
    occupiedSpot = -1;
    targetWorker = nullptr;
}

// Called each frame while wandering. It picks a point only when none is set, so a failed pick is
// repeated on the next frame with a new random point.
void AIController::Patroling() {
    if (!destinationPointSet) SetDestinationWalkPoint();
    if (engine::Animator* anim = animator.get()) anim->SetBool(kInteractParameter, false);
}

// Sets destinationPointSet only after the agent has accepted the point and the ray has found
// ground there. Each early return leaves it false, which is how Patroling knows to try again.
void AIController::SetDestinationWalkPoint() {
    const std::vector<Vec3>& points = AISpawner::Points;
    if (points.empty()) {
        if (!warnedNoPoints_)
            engine::Log::Warning("AIController '" + gameObject().Path() +
                                 "': no walk points registered; it stands");
        warnedNoPoints_ = true;
        return;
    }
    walkPoint = points[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(points.size())))];
    // A point with no walkable area within arrival distance (inside a wall, past a floor's
    // edge) is never arrived at: the customer would stand and wait for good.
    engine::NavMeshAgent* a = agent.get();
    if (a != nullptr &&
        (!a->SetDestination(walkPoint) || GroundDistance(a->destination(), walkPoint) >= kArrivalDistance))
        return;

    // Subtracting down lifts the start of the ray, and its length grows by the same lift, so its
    // reach below the point is unchanged. With a length of 2 and a lift of 0.5 it runs 2.5 units
    // and ends 2 below the point.
    Vec3 down = -transform().up();
    engine::PhysicsHit hit;
    if (engine::Physics::Raycast(walkPoint - down * kGroundRayLift, down, kGroundRayLength + kGroundRayLift,
                                 hit, static_cast<std::uint32_t>(whatIsGround)))
        destinationPointSet = true;
}

// Takes a spot when the customer sets off, not when it arrives, so two customers do not head for
// the same one. GiveSpotBack is the counterpart that must follow, after the show or when the walk
// is given up.
void AIController::SetDestinationWorker() {
    const GameManager* manager = GameManager::Instance.get();
    if (manager == nullptr || manager->workers.empty()) return;
    const auto& workers = manager->workers;
    Worker* worker =
        workers[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(workers.size())))].get();
    targetWorker = worker;
    // The entry may be null or have all its spots taken. Leaving targetWorker null and
    // destinationPointSet untouched makes Update draw again on the next frame.
    if (worker == nullptr || worker->emptySpots.empty()) {
        targetWorker = nullptr;
        return;
    }
    std::vector<std::int32_t>& spots = worker->emptySpots;
    std::size_t pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(spots.size())));
    occupiedSpot = spots[pick];
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(pick));

    Vec3 spot = worker->transform().position();
    // An index past the end of interactionSpots, or an empty entry, falls back to the worker's own
    // position: with two entries, spot 2 leads to the worker itself.
    if (occupiedSpot < static_cast<std::int32_t>(worker->interactionSpots.size()))
        if (const engine::Transform* t =
                worker->interactionSpots[static_cast<std::size_t>(occupiedSpot)].get())
            spot = t->position();
    walkPoint = {spot.x, 0, spot.z};
    // The result is not looked at, because a customer that cannot get there is released by
    // TrackProgress, which also returns the spot.
    if (engine::NavMeshAgent* a = agent.get()) a->SetDestination(walkPoint);
    destinationPointSet = true;
}

// Reaching an ordinary walk point needs nothing more here, since Update clears the flag and
// wandering picks the next one. The caller passes true only while targetWorker is set, which is
// why the pointer is used without a test.
void AIController::ReachedDestination(bool isDestinationWorker) {
    if (!isDestinationWorker) return;
    Worker* worker = targetWorker.get();
    worker->EarnMoney();
    const LevelData* level = worker->CurrentLevel();
    // Without level data the show lasts 0 seconds. isWatchingShow is still set, so the next Update
    // gives the spot back.
    watchShow = level != nullptr ? level->interactionAnimation.length : 0.0f;
    isWatchingShow = true;
    // The timer waits untouched during the show. A show of 3 seconds with a draw of 2 sets it to
    // 5, so the customer watches for 3 seconds and then wanders for 5.
    patrolTimer = watchShow + RandomSeconds(2, 4);
    if (engine::Animator* anim = animator.get()) anim->SetBool(kInteractParameter, true);
    if (EmojiController* emoji = Emoji.get()) emoji->ShowEmojis();
    ShowCashBurst();
}

void AIController::ShowCashBurst() {
    const engine::GameObject* burst = earnedMoney.get();
    if (burst == nullptr) return;
    engine::GameObject* copy = engine::Instantiate(*burst, &transform());
    copy->SetActive(true);
    // Created under the customer and then detached, so the burst does not follow it when it walks
    // on.
    copy->transform().SetParent(nullptr, true);
    engine::Destroy(copy, kCashBurstLifetime);
}

void AIController::UpdateRotation() {
    Vec3 target;
    if (const Worker* worker = targetWorker.get())
        target = worker->transform().position();
    else if (const engine::NavMeshAgent* a = agent.get())
        target = a->destination();
    else
        return;
    Vec3 direction = target - transform().position();
    // Only the heading turns: without this the customer would tilt towards a worker standing
    // higher or lower. The test below skips a direction too short to give a heading.
    direction.y = 0;
    if (direction.SqrLength() < 1e-6f) return;
    engine::Transform& t = transform();
    // Turns by a share of the angle that is left, so the turn slows as it nears the target. At a
    // rate of 5 and a frame of 0.02 seconds that share is a tenth.
    t.SetRotation(engine::Quat::Slerp(t.rotation(), engine::Quat::LookRotation(direction),
                                      engine::Time::deltaTime() * kTurnRate));
}

// The flag keeps Update from restoring the speed, and setting the speed here stops the agent
// without waiting for the next Update.
void AIController::StopAIMovement() {
    movementStopped = true;
    if (engine::NavMeshAgent* a = agent.get()) a->speed = 0;
}

void AIController::ResumeAIMovement() {
    movementStopped = false;
    if (engine::NavMeshAgent* a = agent.get())
        if (const GameManager* manager = GameManager::Instance.get()) a->speed = manager->agentSpeed;
}

// Withdraws the VIP's offer for kVipOfferAgainDelay by hiding the header and lifting the trigger.
// Clearing the spawner's pointer comes first, even for a VIP no longer for sale, and also lets
// Update end a hold that was not resumed.
void AIController::DisableAIColliderForAWhile() {
    if (AISpawner::currentUnAcquiredVipAIController.get() == this)
        AISpawner::currentUnAcquiredVipAIController = nullptr;
    if (!unAcquiredVipActor) return;
    if (engine::GameObject* header = VipHeaderImage.get()) header->SetActive(false);
    if (engine::SphereCollider* trigger = VipTrigger()) {
        trigger->center = triggerCenter_ + Vec3{0, kVipTriggerLift, 0};
    }
    // Drops a call still waiting, so a second withdrawal starts the delay afresh instead of being
    // cut short by the first.
    CancelInvoke("ActivateAICollider");
    Invoke("ActivateAICollider", kVipOfferAgainDelay);
}

// Undoes the lift and shows the header again, unless the VIP was bought in the meantime.
void AIController::ActivateAICollider() {
    if (!unAcquiredVipActor) return;
    if (engine::GameObject* header = VipHeaderImage.get()) header->SetActive(true);
    if (engine::SphereCollider* trigger = VipTrigger()) trigger->center = triggerCenter_;
}

void AIController::SaveAIPosition() {
    if (AIActorId.empty()) {
        if (!warnedNoId_)
            engine::Log::Warning("AIController '" + gameObject().Path() +
                                 "': no AIActorId; its position is not saved");
        warnedNoId_ = true;
        return;
    }
    const engine::Vec3 here = transform().position();
    // By their bits: -0 and 0 are written differently.
    if (savedText_.empty() || std::bit_cast<std::uint32_t>(here.x) != std::bit_cast<std::uint32_t>(savedX_) ||
        std::bit_cast<std::uint32_t>(here.z) != std::bit_cast<std::uint32_t>(savedZ_)) {
        // The text is built again only after a move, while the write below happens at each save.
        savedText_ = FormatSavedPosition(here);
        savedX_ = here.x;
        savedZ_ = here.z;
    }
    engine::PlayerPrefs::SetString(AIActorId, savedText_);
}

// Pays for and converts the VIP. The guard at the top makes a second call do nothing, so
// vipEarning is not added twice.
void AIController::AcquireVipActor() {
    if (!unAcquiredVipActor) return;
    if (engine::GameObject* header = VipHeaderImage.get()) header->SetActive(false);
    // Must be null before Start runs below, because Start takes a customer with a header for a
    // VIP.
    VipHeaderImage = nullptr;
    if (engine::ParticleSystem* particle = PurchaseParticle.get()) particle->Play();
    if (Avatar* avatar = Port<Avatar>::Get())
        avatar->SetRevenue(SaturatingAdd(avatar->Revenue(), vipEarning));
    if (AISpawner::currentUnAcquiredVipAIController.get() == this)
        AISpawner::currentUnAcquiredVipAIController = nullptr;
    ResumeAIMovement();
    if (engine::SphereCollider* trigger = VipTrigger()) {
        trigger->SetEnabled(false);
        engine::Destroy(trigger);
    }
    // A call left over from a withdrawn offer has nothing to bring back once the trigger is gone.
    CancelInvoke("ActivateAICollider");
    unAcquiredVipActor = false;
    gameObject().SetTag("Untagged");
    // Through the virtual slot: without a header it restarts as an ordinary customer and starts
    // saving its position, whose first save marks the VIP as bought.
    Start();
}

}  // namespace game
