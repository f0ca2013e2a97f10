#pragma once
// The avatar: the player's cash and income per minute, the income paid once a second with the
// double-cash and double-speed boosts, movement from the virtual joystick, cash pickup, the
// VIP and gold-bar contacts, and paying upgradable objects and purchase zones in instalments
// while the avatar stands still inside them.
//
// Its first frame resets Revenue to 120, so it runs before the establishment objects replay
// their stored payments (which add their income back): see the execution order in Describe.
#include <cstdint>

#include "customers/Actor.h"
#include "engine/core/Math.h"
#include "game/Singleton.h"
#include "player/TouchJoystick.h"

namespace engine {
class Collider;
class IVirtualJoystick;
class ParticleSystem;
}  // namespace engine

namespace game {

class PlayerController final : public Actor, public Singleton<PlayerController> {
    MANSION_COMPONENT(PlayerController, Actor)

public:
    // One boost's length [seconds of income ticks]; the flying rewards set the timers to these.
    static constexpr float doubleCurrencyTime = 60;
    static constexpr float doubleTimeTime = 60;
    // The lowest finite float: a boost that ran out and was cleaned up.
    static constexpr float kBoostRanOut = -engine::kMaxFloat;
    static constexpr std::int32_t kStartingMoney = 3000;
    static constexpr std::int32_t kStartingRevenue = 120;    // [cash/minute] before the replay adds
    static constexpr float kWalkSpeed = 9.0f;                // [units/second]
    static constexpr float kDoubleTimeSpeed = 16.2f;         // [units/second]
    static constexpr std::int32_t kRatingRevenue = 2000;     // above this the review is asked once
    static constexpr float kJoystickStillMagnitude = 0.05f;  // above this the avatar is moving
    static constexpr float kUpgradeLockRadius = 1.0f;        // [units] around lastUpgradePosition
    static constexpr int kExecutionOrder = -100;

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Setting either refreshes its label; Money is also stored under "Money" on every set.
    std::int32_t Money() const { return _money; }
    void SetMoney(std::int32_t value);
    std::int32_t Revenue() const { return _revenue; }
    void SetRevenue(std::int32_t value);
    // The income label's figure: Revenue × 2 per running boost.
    std::int32_t BoostedRevenue() const;
    // Called by each replay of stored payments at scene start: Revenue is still being rebuilt
    // (a restored tile shows the next one a frame later), so no income is paid this frame or
    // the next; a frame without a replay ends the hold.
    void HoldIncomeWhileRestoring();
    // What steers the avatar: its on-screen stick, or in a scene without one (a test room) the
    // platform's stick device.
    const engine::IVirtualJoystick& Stick() const;

    // Scene fields.
    float sensitivity = 1;                       // factor on the joystick direction
    engine::Ref<TouchJoystick> joystick;         // the on-screen stick
    engine::Ref<engine::GameObject> dollarSign;  // floating "+$" label template, text in a child
    engine::Ref<engine::ParticleSystem> doubleTimeTrail;
    float interactionTime = 0.3f;  // [seconds] pause before paying after leaving or completing

    // Run-time state (other components write some of it, as the payment chain does).
    engine::Vec3 lastUpgradePosition;  // where the last upgrade completed; zero: none
    float doubleCurrencyTimer = 0;     // [seconds] of double cash left
    float doubleTimeTimer = 0;         // [seconds] of double speed left
    float revenueTimer = 0;            // [seconds] to the next income tick
    float blendTreeSpeed = 0;
    float interactionTimer = 0;    // [seconds] before the next payment attempt
    bool stopInteraction = false;  // no payments until the next trigger enter or exit

    std::int32_t _money = 0;
    std::int32_t _revenue = 0;

private:
    void IncomeTick();
    void Move();
    void Collect(engine::GameObject& item);
    void SetInteract(bool value);
    void TurnToward(engine::Vec3 point, float factor);

    float walkSpeed_ = kWalkSpeed;  // what the agent is given; used directly when there is none
    std::uint64_t incomeHeldThroughFrame_ = 0;
};

}  // namespace game
