#pragma once
// The headless runner's autoplayer: it plays the level through the on-screen stick, with a
// finger on the touch screen, as a player would.
//
// First it walks through the entrance gate. Then, over and over: it picks the nearest object
// it can pay in full (an upgradable object's current level, or a purchase zone), else the
// cheapest one, walks there along the walkable area, stands still inside it until the level
// completes or the cash runs out, and steps out again (a completed level holds payments
// until the avatar has left). Cash items lying near its way are picked up first.
//
// Offers are answered by an OfferPolicy (--offers); while one holds the avatar the bot waits.
//
// It presses "Next level" until it has played every layout once. After the last one the levels
// wrap around to layouts already bought out, so it stays in the finished establishment, picking
// up what it earns and answering offers, as an idle player would.
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "player/StickFinger.h"

namespace game {
class Collectable;
class GameManager;
class LevelProgress;
class PurchaseZone;
class TileUpgrade;
class Upgradable;
class Worker;
}  // namespace game

namespace sim {

class OfferPolicy;

class Autoplayer {
public:
    static constexpr float kPickupRadius = 5.0f;    // [units] cash items worth a detour
    static constexpr float kArrivalRadius = 0.35f;  // [units] a path corner counts as reached
    static constexpr double kStuckSeconds = 3.0;    // without progress: give the target up for a while
    static constexpr double kHeldSeconds = 1.0;     // standing in a target without paying

    // Steers for the coming frame. `now` is the run's clock [seconds]; `offers`,
    // when given, has already answered this frame's popups.
    void BeforeFrame(double now, const OfferPolicy* offers = nullptr);

    struct Stats {
        int levelsPaid = 0;      // levels and purchase zones completed while the bot stood in them
        int pickups = 0;         // cash items walked to
        int levelsFinished = 0;  // "Next level" presses
    };
    const Stats& stats() const { return stats_; }
    // Standing still inside an object, paying it.
    bool IsPaying() const { return phase_ == Phase::Pay; }

private:
    enum class Phase { Gate, Choose, Walk, Pay, StepOut };

    struct Target {
        engine::Ref<engine::Component> payable;  // an Upgradable or a PurchaseZone
        std::int32_t level = 0;                  // the upgradable's level when the bot arrived
    };

    bool NextLeadsToANewLevel();
    void Decide(double now, const OfferPolicy* offers);
    void Steer(double now);
    void Choose(double now);
    bool TargetGone() const;
    bool TargetDone() const;
    bool InsideTarget(engine::Vec3 avatar) const;
    engine::Ref<engine::GameObject> NearbyCash(engine::Vec3 avatar) const;
    // Steers along the walkable area toward `goal`; false once there.
    bool SteerTo(engine::Vec3 avatar, engine::Vec3 goal, double now);
    void Stick(engine::Vec2 value);

    engine::Vec2 stick_;  // what Stick set last
    game::StickFinger finger_;
    Phase phase_ = Phase::Gate;
    int gateStep_ = 0;
    engine::Vec3 gateWaypoints_[2];
    Target target_;
    engine::Ref<engine::GameObject> cash_;
    engine::Ref<game::LevelProgress> layout_;  // the layout in play
    engine::Ref<game::GameManager> levelOf_;   // the scene whose level level_ holds
    std::int32_t level_ = 0;
    engine::Vec3 stepOutFrom_;
    std::int32_t payingRemaining_ = -1;
    std::vector<engine::Vec3> path_;
    engine::Vec3 pathGoal_;
    double pathTime_ = -1;
    double progressTime_ = 0;
    float bestDistance_ = 0;
    struct Shunned {
        engine::Ref<engine::Component> payable;
        double until;
    };
    std::vector<Shunned> shunned_;
    // What it looks through every frame, found again only when the scene's objects change, each
    // with its classes worked out once (the class checks cost more than the rest of a look).
    struct Payee {
        engine::Component* payable = nullptr;
        const game::TileUpgrade* zone = nullptr;
        const game::Worker* worker = nullptr;
        const game::Upgradable* upgradable = nullptr;
        const game::PurchaseZone* purchase = nullptr;
    };
    static Payee PayeeOf(engine::Component* c);
    static bool Payable(const Payee& p, std::int32_t& remaining, std::int32_t& fee);
    const std::vector<Payee>& Payees();
    std::vector<Payee> payees_;
    std::uint64_t upgradablesAt_ = 0, purchaseZonesAt_ = 0;  // the class versions payees_ is of
    Stats stats_;
};

}  // namespace sim
