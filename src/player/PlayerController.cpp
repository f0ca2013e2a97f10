/*
 * Runs the avatar: joystick movement, cash, income with two timed boosts, and reactions to touched
 * triggers. Start loads the stored cash and boost timers; after that Update moves the avatar and
 * calls IncomeTick about once a second, while the trigger callbacks collect items, open popups and
 * pay instalments. Cash changes after loading go through SetMoney, which keeps field, label and
 * stored value in step. The callbacks share interactionTimer, stopInteraction and
 * lastUpgradePosition, any of which can hold back a payment. GameManager's gameState gates Update
 * and payments, and an active popup blocks walking, pickups and payments.
 */
#include "player/PlayerController.h"

#include "customers/AIController.h"
#include "customers/AISpawner.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "establishment/PurchaseZone.h"
#include "establishment/Upgradable.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/Port.h"
#include "game/ScreenState.h"
#include "money/Collectable.h"
#include "player/PlayerScreen.h"
#include "services/game/HapticManager.h"
#include "services/game/RatingManager.h"

namespace game {

using engine::PlayerPrefs;
using engine::Quat;
using engine::Vec3;

namespace {

// Set every frame: looked up once.
const int kSpeedParameter = engine::Animator::ParameterId("Speed");
const int kInteractParameter = engine::Animator::ParameterId("Interact");

constexpr const char* kMoneyKey = "Money";
constexpr const char* kDoubleCurrencyKey = "DoubleCurrency";
constexpr const char* kDoubleTimeKey = "DoubleTime";
constexpr const char* kDollarSignText = "<size=80%>$</size><color=#2AEF14>";
constexpr float kDollarSignSeconds = 1.0f;
constexpr float kTurnRate = 30.0f;   // rotation interpolation factor per second
constexpr float kBlendRate = 10.0f;  // walk blend interpolation factor per second
constexpr float kDoubleTimeAnimatorSpeed = 1.5f;
constexpr int kPaymentCooldownSteps = 3;  // physics steps between two instalments

bool PlayEnabled() {
    GameManager* manager = GameManager::Instance.get();
    return manager != nullptr && manager->gameState;
}

// Linear interpolation of rotations, the short way round, renormalised.
Quat Nlerp(Quat a, Quat b, float t) {
    t = engine::Clamp01(t);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so b is negated when the dot product is negative. For a =
    // (0, 0, 0, 1), b = (0, 0, 0, -1) and t = 0.5 this keeps w at 1; unflipped, w would be 0 and
    // leave nothing to normalise.
    float sign = dot < 0 ? -1.0f : 1.0f;
    Quat q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
           a.w + (sign * b.w - a.w) * t};
    return q.Normalized();
}

bool IsPayableTag(const engine::GameObject& o) {
    return o.CompareTag("Upgradable") || o.CompareTag("Worker") || o.CompareTag("PurchaseZone");
}

// The trigger a customer walks in (for the doors). The avatar only reacts to a VIP's own touch
// trigger, tagged "VipActor": a guest brushing past must neither lift the hold on payments nor
// count as a contact while the avatar pays.
bool IsCustomerBody(const engine::GameObject& o) {
    return !o.CompareTag("VipActor") && o.GetComponentInParent<AIController>() != nullptr;
}

}  // namespace

void PlayerController::Describe(engine::ComponentType& t) {
    // The avatar's first frame resets Revenue; the establishment's replay adds to it afterwards.
    t.SetExecutionOrder(kExecutionOrder);
}

void PlayerController::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "sensitivity", sensitivity);
    engine::Field(v, "joystick", joystick);
    engine::Field(v, "dollarSign", dollarSign);
    engine::Field(v, "doubleTimeTrail", doubleTimeTrail);
    engine::Field(v, "interactionTime", interactionTime);
    engine::State(v, "Money", _money);
    engine::State(v, "Revenue", _revenue);
    engine::State(v, "lastUpgradePosition", lastUpgradePosition);
    engine::State(v, "doubleCurrencyTimer", doubleCurrencyTimer);
    engine::State(v, "doubleTimeTimer", doubleTimeTimer);
    engine::State(v, "revenueTimer", revenueTimer);
    engine::State(v, "blendTreeSpeed", blendTreeSpeed);
    engine::State(v, "interactionTimer", interactionTimer);
    engine::State(v, "stopInteraction", stopInteraction);
}

void PlayerController::Awake() {
    if (RegisterInstance(*this)) Port<Avatar>::Bind(*this, *this);
}

// Delays payments in up to three ways: the timer must run out, the avatar must move
// kUpgradeLockRadius away from here and, if `stop` is true, a trigger must be entered or left.
void PlayerController::HoldPayments(bool stop) {
    interactionTimer = interactionTime;
    lastUpgradePosition = transform().position();
    stopInteraction = stop;
}

void PlayerController::Start() {
    Actor::Start();
    if (PlayerPrefs::HasKey(kMoneyKey)) {
        // Shown, not written back: a stored value of another type (which reads as 0, with a
        // warning) stays as it is until the cash first changes.
        _money = PlayerPrefs::GetInt(kMoneyKey);
        if (PlayerScreen* screen = Port<PlayerScreen>::Get()) screen->ShowCurrencyTextWithPunch(_money);
    } else {
        PlayerPrefs::SetInt(kMoneyKey, kStartingMoney);
        SetMoney(kStartingMoney);
    }
    // Boosts go on where they stopped; time spent outside the game does not count.
    if (PlayerPrefs::HasKey(kDoubleCurrencyKey))
        doubleCurrencyTimer = PlayerPrefs::GetFloat(kDoubleCurrencyKey);
    if (PlayerPrefs::HasKey(kDoubleTimeKey)) doubleTimeTimer = PlayerPrefs::GetFloat(kDoubleTimeKey);
    // Needs the boost timers loaded above, because the label shows BoostedRevenue().
    SetRevenue(kStartingRevenue);
    if (engine::NavMeshAgent* a = agent.get()) a->speed = kWalkSpeed;
}

void PlayerController::SetMoney(std::int32_t value) {
    _money = value;
    if (PlayerScreen* screen = Port<PlayerScreen>::Get()) screen->ShowCurrencyTextWithPunch(value);
    PlayerPrefs::SetInt(kMoneyKey, _money);
}

// The flag is set only after a RatingManager was there to ask, so without one the check repeats at
// the next call, such as the one in IncomeTick().
void PlayerController::SetRevenue(std::int32_t value) {
    _revenue = value;
    if (value > kRatingRevenue && !DataManager::isRatingShown())
        if (RatingManager* rating = RatingManager::Instance.get()) {
            rating->Review();
            DataManager::SetIsRatingShown(true);
        }
    if (PlayerScreen* screen = Port<PlayerScreen>::Get()) screen->ShowRevenueTextWithPunch(BoostedRevenue());
}

// _revenue itself stays unboosted; IncomeTick() pays the boosts as extra shares. Both boosts give
// a factor of 4, so 600,000,000 becomes 2,400,000,000, which needs 64 bits before it is clamped to
// the int32 limit.
std::int32_t PlayerController::BoostedRevenue() const {
    std::int32_t factor = 1;
    if (doubleCurrencyTimer > 0) factor *= 2;
    if (doubleTimeTimer > 0) factor *= 2;
    return ClampToInt32(std::int64_t{_revenue} * factor);
}

// A call in frame 10 blocks ticks through frame 11, so the earliest tick comes in frame 12. Only
// the tick waits; a countdown already running goes on.
void PlayerController::HoldIncomeWhileRestoring() {
    incomeHeldThroughFrame_ = engine::Time::frameCount() + 1;
}

void PlayerController::Update() {
    if (!PlayEnabled()) return;
    bool doubleTime = doubleTimeTimer > 0;
    walkSpeed_ = doubleTime ? kDoubleTimeSpeed : kWalkSpeed;
    if (engine::NavMeshAgent* a = agent.get()) a->speed = walkSpeed_;
    if (engine::Animator* anim = animator.get()) anim->SetSpeed(doubleTime ? kDoubleTimeAnimatorSpeed : 1.0f);

    // IncomeTick() sets the timer to 1, and the next tick comes on the first frame that finds it
    // at or below zero. Overshoot is not carried over, so a long frame gives at most one tick.
    if (revenueTimer > 0)
        revenueTimer -= engine::Time::deltaTime();
    else if (engine::Time::frameCount() > incomeHeldThroughFrame_)
        IncomeTick();

    if (lastUpgradePosition != Vec3::Zero() &&
        engine::Distance(transform().position(), lastUpgradePosition) > kUpgradeLockRadius)
        lastUpgradePosition = Vec3::Zero();

    Move();
}

// Pays a sixtieth of _revenue, plus further shares for the boosts. With _revenue 600 the share is
// 10: no boost pays 10, one pays 20, both pay 40, matching BoostedRevenue(). Integer division
// drops the rest, so a revenue of 59 pays nothing.
void PlayerController::IncomeTick() {
    SetRevenue(_revenue);  // re-runs the rating check and refreshes the label
    std::int32_t base = _revenue / 60;
    SetMoney(SaturatingAdd(_money, base));

    if (doubleCurrencyTimer > 0) {
        // Counted down before paying: a timer at 1 still earns its extra share here but is 0 when
        // the double-time branch looks at it, so with both boosts running that tick pays three
        // shares, not four.
        doubleCurrencyTimer -= 1;
        PlayerPrefs::SetFloat(kDoubleCurrencyKey, doubleCurrencyTimer);
        SetMoney(SaturatingAdd(_money, base));
    } else if (doubleCurrencyTimer != kBoostRanOut) {
        // The first tick after the boost ends stores the marker and deletes the key; later ticks
        // see the marker and leave the key alone.
        doubleCurrencyTimer = kBoostRanOut;
        PlayerPrefs::DeleteKey(kDoubleCurrencyKey);
    }

    engine::ParticleSystem* trail = doubleTimeTrail.get();
    if (doubleTimeTimer > 0) {
        if (trail != nullptr && !trail->IsPlaying()) trail->Play();
        doubleTimeTimer -= 1;
        PlayerPrefs::SetFloat(kDoubleTimeKey, doubleTimeTimer);
        // The double-cash timer as just counted down: a boost that ended this tick adds nothing.
        if (doubleCurrencyTimer > 0) SetMoney(SaturatingAdd(_money, base));
        SetMoney(SaturatingAdd(_money, base));
    } else if (doubleTimeTimer != kBoostRanOut) {
        if (trail != nullptr && trail->IsPlaying()) trail->Stop();
        doubleTimeTimer = kBoostRanOut;
        PlayerPrefs::DeleteKey(kDoubleTimeKey);
    }

    if (PlayerScreen* screen = Port<PlayerScreen>::Get()) {
        screen->UpdateDoubleMoneyUI(doubleCurrencyTimer);
        screen->UpdateDoubleTimeUI(doubleTimeTimer);
    }
    revenueTimer = 1;
}

// The on-screen joystick wins while it exists; otherwise the platform's is read. Walking and the
// stand-still test for payments both come through here, so they judge the same input.
const engine::IVirtualJoystick& PlayerController::Stick() const {
    if (const TouchJoystick* onScreen = joystick.get()) return *onScreen;
    return engine::Platform::joystick();
}

void PlayerController::Move() {
    const engine::IVirtualJoystick& input = Stick();
    engine::Vec2 stick = input.value();
    float dt = engine::Time::deltaTime();
    if (stick != engine::Vec2{}) {
        if (!ScreenState::isPopupActive) {
            Vec3 v = Vec3{stick.x, 0, stick.y} * sensitivity;
            engine::NavMeshAgent* a = agent.get();
            float speed = a != nullptr ? a->speed : walkSpeed_;
            if (a != nullptr)
                a->Move(v * speed * dt);
            else
                transform().Translate(v * speed * dt);
            if (v.x != 0 || v.z != 0) {
                Quat look = Quat::LookRotation(Vec3{v.x, 0, v.z}, Vec3::Up());
                transform().SetRotation(Nlerp(transform().rotation(), look, dt * kTurnRate));
            }
        } else if (ScreenState::isPopupClosed) {
            // The first move after a popup closed only reopens the gate.
            ScreenState::isPopupClosed = false;
            ScreenState::isPopupActive = false;
        }
    }
    // Runs without input too, so the walk blend fades out after release. At dt 0.02 the factor is
    // 0.2: a full stick takes the blend from 0 to 0.2, then to 0.36.
    blendTreeSpeed =
        engine::Lerp(blendTreeSpeed, engine::Clamp01(input.magnitude()), engine::Clamp01(dt * kBlendRate));
    if (engine::Animator* anim = animator.get()) anim->SetFloat(kSpeedParameter, blendTreeSpeed);
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    if (IsCustomerBody(other.gameObject())) return;
    if (ScreenState::isPopupActive) return;
    stopInteraction = false;
    engine::GameObject& o = other.gameObject();
    if (o.CompareTag("Collectable")) {
        Collect(o);
    } else if (o.CompareTag("VipActor")) {
        if (AIController* vip = o.GetComponent<AIController>()) {
            // ShowVipPopup() receives only the earning; which VIP was touched is kept in this
            // static.
            AISpawner::currentUnAcquiredVipAIController = vip;
            vip->StopAIMovement();
            if (PlayerScreen* screen = Port<PlayerScreen>::Get()) screen->ShowVipPopup(vip->vipEarning);
        }
    } else if (o.CompareTag("GoldBar")) {
        // Touching a gold bar only opens its popup; Collect() is not called for it here.
        if (PlayerScreen* screen = Port<PlayerScreen>::Get()) screen->ShowGoldBarPopup();
    }
}

void PlayerController::Collect(engine::GameObject& item) {
    Collectable* collectable = item.GetComponent<Collectable>();
    if (collectable == nullptr) return;
    // The item may touch the avatar with several colliders in one step: switching them off
    // now ends every contact at once, so it is picked up once.
    for (engine::Collider* c : item.GetComponentsInChildren<engine::Collider>(true)) {
        c->SetEnabled(false);
        engine::Destroy(c);
    }
    std::int32_t value = collectable->Collect();
    SetMoney(SaturatingAdd(_money, value));

    if (const engine::GameObject* sign = dollarSign.get()) {
        engine::GameObject* label = engine::Instantiate(*sign, &transform());
        label->SetActive(true);
        if (engine::Text* text = label->GetComponentInChildren<engine::Text>(true))
            text->SetText(kDollarSignText + std::to_string(value));
        engine::Destroy(label, kDollarSignSeconds);
    }
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->MediumImpact();
}

// Pays one instalment at a time while the avatar stands in a payable trigger. The tag is checked
// after the other gates, so a contact that cannot be paid still runs the timer down and can end
// the interact animation.
void PlayerController::OnTriggerStay(engine::Collider& other) {
    if (IsCustomerBody(other.gameObject())) return;
    float dt = engine::Time::deltaTime();
    if (interactionTimer > 0 || !PlayEnabled() || ScreenState::isPopupActive) {
        // The timer runs down only in this callback, so the wait passes only while a trigger is
        // being touched; a popup or a stopped game does not halt it.
        interactionTimer -= dt;
        return;
    }
    // lastUpgradePosition zero means no recent upgrade; it must not lock the world's origin.
    bool nearLastUpgrade = lastUpgradePosition != Vec3::Zero() &&
                           engine::Distance(transform().position(), lastUpgradePosition) < kUpgradeLockRadius;
    if (stopInteraction || _money <= 0 || Stick().magnitude() > kJoystickStillMagnitude || nearLastUpgrade) {
        if (_money <= 0) SetMoney(0);
        SetInteract(false);
        return;
    }
    engine::GameObject& o = other.gameObject();
    if (!IsPayableTag(o)) return;

    std::int32_t fee = 0;
    Upgradable* upgradable = nullptr;
    PurchaseZone* zone = nullptr;
    if (o.CompareTag("PurchaseZone")) {
        zone = o.GetComponentInParent<PurchaseZone>();
        if (zone == nullptr) return;
        fee = zone->fee;
    } else {
        upgradable = o.GetComponentInParent<Upgradable>();
        if (upgradable == nullptr) return;
        fee = upgradable->fee;
    }

    // Exactly one of `upgradable` and `zone` is set by now. The cash changes by what PayFee()
    // returns, not by `fee`: 0 leaves it alone, and -20 on 100 gives 120.
    if (fee <= _money) {
        std::int32_t paid = upgradable != nullptr ? upgradable->PayFee() : zone->PayFee();
        if (paid != 0) {
            // A negative charge (a level's overshoot) adds to the cash.
            SetMoney(ClampToInt32(std::int64_t{_money} - paid));
            SetInteract(true);
        } else {
            SetInteract(false);
        }
        // At dt 0.02 this is 0.06, spent 0.02 per contact call, so payments pause for about three
        // calls.
        interactionTimer = kPaymentCooldownSteps * dt;
        TurnToward(o.transform().position(), dt * kTurnRate);
        return;
    }
    // Cash above zero but below one instalment: instalments are never split. Purchase zones
    // have no out-of-cash offer (its free upgrade is an upgradable object's).
    if (upgradable != nullptr && !ScreenState::isPopupActive)
        if (PlayerScreen* screen = Port<PlayerScreen>::Get()) {
            screen->ShowNoMoneyLeftPopupFor(*upgradable);
        }
    SetInteract(false);
}

// Leaving a payable trigger restarts the full interactionTime, so the next one brings a wait
// before its first payment. Leaving any trigger but a customer's also lifts the stop set by
// HoldPayments(), while its distance lock stays.
void PlayerController::OnTriggerExit(engine::Collider& other) {
    if (IsCustomerBody(other.gameObject())) return;
    if (IsPayableTag(other.gameObject())) {
        interactionTimer = interactionTime;
        SetInteract(false);
    }
    stopInteraction = false;
}

void PlayerController::SetInteract(bool value) {
    if (engine::Animator* anim = animator.get()) anim->SetBool(kInteractParameter, value);
}

void PlayerController::TurnToward(Vec3 point, float factor) {
    Vec3 d = point - transform().position();
    d.y = 0;
    // This is a squared length: a point nearer than 0.0001 units on the ground plane gives no
    // usable direction, so the rotation stays as it is.
    if (d.SqrLength() < 1e-8f) return;
    Quat look = Quat::LookRotation(d, Vec3::Up());
    transform().SetRotation(Quat::Slerp(transform().rotation(), look, engine::Clamp01(factor)));
}

}  // namespace game
