#pragma once
// A cash item (banknote or gold bar) that flies on its own.
//
// Three flights: a rise-and-vanish and an arc into a transform are for show (no value, no
// contact); the launch onto a floor point makes the item a physical projectile that lands,
// spins and waits for the avatar, and only such items carry a `reward`. Every item expires
// 30 s after its first frame unless collected first.
//
// The template object needs the tag "Collectable" (or "GoldBar"), colliders on its own object
// disabled in the template (the launch enables them) and no rigid body (the launch adds one).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Transform;
class Rigidbody;
}  // namespace engine

namespace game {

class Collectable : public engine::Component {
    MANSION_COMPONENT(Collectable, engine::Component)

public:
    struct LaunchData {
        engine::Vec3 initialVelocity;  // [units / second]
        float timeToTarget = 0;        // [seconds]
    };

    static constexpr float flightTime = 1.0f;       // [seconds] of the arc into a transform
    static constexpr float kExpiryDelay = 30.0f;    // [seconds] from the first frame
    static constexpr float kSpawnInterval = 0.24f;  // [seconds] between staged items

    // `_amount` items from `_prefab` at `_position`, one every kSpawnInterval, each arcing into
    // `_target` (rising and vanishing once it is gone). The routine runs on whichever component
    // the caller starts it on.
    static engine::Routine InstantiateCollectable(int _amount, engine::Vec3 _position,
                                                  engine::Ref<engine::GameObject> _prefab,
                                                  engine::Ref<engine::Transform> _target);

    ~Collectable() override;

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // Rise and vanish (a worker earning money).
    void StartFlight();
    // Arc from here into `_target`, following it while it moves.
    void StartFlight(engine::Transform& _target);
    // Launch onto the floor point `_target`; the item is then worth `_reward`.
    void StartFlight(engine::Vec3 _target, std::int32_t _reward);

    // Pickup: follows the avatar while shrinking, gone 0.55 s later. Only for launched items.
    std::int32_t Collect();
    // Expiry, scheduled by name 30 s after the first frame.
    void DestroyAfter();

    // Ballistic launch through an apex 4 units above target.y, under the current gravity.
    LaunchData CalculateLaunchData(engine::Vec3 target) const;
    static LaunchData CalculateLaunchData(engine::Vec3 from, engine::Vec3 target, engine::Vec3 gravity);

    float flightTimer = 0;    // [seconds] flown on the arc into a transform
    std::int32_t reward = 0;  // set only by the launch

    // At most one gold bar exists in the scene at a time, whatever the number of cash machines;
    // the machines throw the next one once it is gone. Class-wide; survives scene reloads.
    static inline engine::Ref<Collectable> currentGoldBar;

    // Every item launched with a reward that still exists, in the order of launch (which is the
    // order of the engine's object list: items are launched as they are made). Only these can
    // be picked up; a searcher reads this instead of going over every object each frame.
    static const std::vector<Collectable*>& Launched() { return LaunchedList(); }

private:
    engine::Routine flightTarget();
    engine::Routine flightTarget(engine::Ref<engine::Transform> _target);
    engine::Routine flightTarget(engine::Vec3 _target);
    engine::Routine FollowTarget(engine::Ref<engine::Transform> _target);

    static std::vector<Collectable*>& LaunchedList();

    bool collected_ = false;
    bool launched_ = false;  // listed in LaunchedList()
};

}  // namespace game
