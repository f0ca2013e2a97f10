#include "Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "OfferPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "establishment/GateController.h"
#include "establishment/LevelProgress.h"
#include "establishment/PurchaseZone.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/Collectable.h"
#include "player/PlayerController.h"

namespace sim {

using engine::Vec2;
using engine::Vec3;
using game::PurchaseZone;
using game::Upgradable;

namespace {

constexpr double kShunSeconds = 10.0;
constexpr double kRepathSeconds = 0.5;
constexpr float kStepOutDistance = 3.0f;  // [units] from the completed object

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}
float FlatDistance(Vec3 a, Vec3 b) {
    return Flat(a - b).Length();
}

// What is left to pay of the current level (or of the zone), and the size of one step.
struct Due {
    std::int32_t remaining = 0;
    std::int32_t fee = 0;
};

// The engine's own class check: the bot asks it of every upgradable each frame it chooses, and a
// dynamic_cast took a fifth of its time.
template <class T>
const T* As(const engine::Component* c) {
    return c->Type().IsA(T::StaticType()) ? static_cast<const T*>(c) : nullptr;
}

bool HasPayingTrigger(const engine::GameObject& o) {
    for (const auto& c : o.components())
        if (const auto* box = As<engine::BoxCollider>(c.get()))
            if (box->isTrigger && box->isActiveAndEnabled()) return true;
    return false;
}

}  // namespace

Autoplayer::Payee Autoplayer::PayeeOf(engine::Component* c) {
    if (c == nullptr) return {};
    return {c, As<game::TileUpgrade>(c), As<game::Worker>(c), As<Upgradable>(c), As<PurchaseZone>(c)};
}

bool Autoplayer::Payable(const Payee& p, std::int32_t& remaining, std::int32_t& fee) {
    if (p.payable == nullptr || !p.payable->isActiveAndEnabled()) return false;
    // A locked tile zone opens later; a worker raised by its stage is paid through the stage.
    if (p.zone != nullptr && p.zone->isLocked) return false;
    if (p.worker != nullptr && p.worker->externalUpgrader) return false;
    if (const Upgradable* u = p.upgradable) {
        remaining = u->sendAmount;
        fee = u->fee;
        return u->sendAmount > 0 && u->fee > 0;
    }
    if (const PurchaseZone* z = p.purchase) {
        remaining = z->price;
        fee = z->fee;
        return z->price > 0 && z->fee > 0;
    }
    return false;
}

const std::vector<Autoplayer::Payee>& Autoplayer::Payees() {
    const engine::Engine& e = engine::Engine::Get();
    const std::uint64_t upgradables = e.TypeVersion(Upgradable::StaticType());
    const std::uint64_t zones = e.TypeVersion(PurchaseZone::StaticType());
    if (upgradables != upgradablesAt_ || zones != purchaseZonesAt_) {
        payees_.clear();
        for (Upgradable* u : e.FindObjectsOfType<Upgradable>()) payees_.push_back(PayeeOf(u));
        for (PurchaseZone* z : e.FindObjectsOfType<PurchaseZone>()) payees_.push_back(PayeeOf(z));
        upgradablesAt_ = upgradables;
        purchaseZonesAt_ = zones;
    }
    return payees_;
}

bool Autoplayer::NextLeadsToANewLevel() {
    game::GameManager* manager = game::GameManager::Instance.get();
    const game::DataManager* data = game::DataManager::Instance.get();
    if (manager == nullptr || data == nullptr) return true;
    // The level is a stored preference: a store read every frame costs the file's locks each
    // time. It only changes when a finished level reloads the scene, which makes a new manager.
    if (levelOf_.get() != manager) {
        levelOf_ = manager;
        level_ = data->Level();
    }
    // Past the last layout the levels wrap around to ones already bought out.
    return game::SaturatingAdd(level_, 1) < static_cast<std::int32_t>(manager->levels.size());
}

void Autoplayer::Stick(Vec2 value) {
    stick_ = value;
}

void Autoplayer::BeforeFrame(double now, const OfferPolicy* offers) {
    Decide(now, offers);
    // Through a finger on the screen, as a player's thumb steers the on-screen stick.
    finger_.Set(stick_);
}

void Autoplayer::Decide(double now, const OfferPolicy* offers) {
    if (offers != nullptr && OfferPolicy::Holding()) {
        // Waiting for an offer or its video: the wait is not being stuck on the way.
        Stick({});
        progressTime_ = now;
        return;
    }
    // A finished level offers "Next level": press it as a player would, while it leads to a
    // level not played yet.
    if (NextLeadsToANewLevel()) {
        // The layout in play, found once per scene; its button shows once it is bought out.
        if (!layout_) layout_ = engine::Engine::Get().FindObjectOfType<game::LevelProgress>();
        const game::LevelProgress* layout = layout_.get();
        engine::GameObject* next =
            layout != nullptr && layout->levelComplete ? layout->nextLevelButton.get() : nullptr;
        engine::Button* b = next != nullptr ? next->GetComponentInChildren<engine::Button>() : nullptr;
        if (b != nullptr && b->isActiveAndEnabled()) {
            Stick({});
            if (b->Click()) ++stats_.levelsFinished;
            levelOf_ = nullptr;  // the press may have moved to the next level
            return;
        }
    }
    Steer(now);
    if (offers != nullptr) Stick(offers->Steer(stick_));
}

void Autoplayer::Steer(double now) {
    game::PlayerController* player = game::PlayerController::Instance.get();
    game::GameManager* manager = game::GameManager::Instance.get();
    if (player == nullptr || manager == nullptr || !manager->gameState) {
        Stick({});
        return;
    }
    Vec3 avatar = player->transform().position();

    if (phase_ == Phase::Gate) {
        if (gateStep_ == 0) {
            auto* gate = engine::Engine::Get().FindObjectOfType<game::GateController>();
            if (gate == nullptr) {
                phase_ = Phase::Choose;
            } else {
                Vec3 g = gate->transform().position();
                Vec3 d = Flat(g - avatar);
                d = d.SqrLength() > 1e-6f ? d.Normalized() : Vec3::Forward();
                gateWaypoints_[0] = g;
                gateWaypoints_[1] = g + d * 2.5f;
                gateStep_ = 1;
                progressTime_ = now;
                bestDistance_ = std::numeric_limits<float>::max();
            }
        }
        if (phase_ == Phase::Gate) {
            Vec3 goal = gateWaypoints_[gateStep_ - 1];
            bool stuck = now - progressTime_ > kStuckSeconds;
            if (!SteerTo(avatar, goal, now) || FlatDistance(avatar, goal) < kArrivalRadius || stuck) {
                if (++gateStep_ > 2 || stuck) phase_ = Phase::Choose;
                progressTime_ = now;
                bestDistance_ = std::numeric_limits<float>::max();
            }
            if (phase_ == Phase::Gate) return;
        }
    }

    if (phase_ == Phase::Choose) Choose(now);

    switch (phase_) {
        case Phase::Gate:
        case Phase::Choose:
            // Nothing to pay for now: gather cash, else wait.
            if (!cash_) cash_ = NearbyCash(avatar);
            if (engine::GameObject* c = cash_.get())
                SteerTo(avatar, c->transform().position(), now);
            else
                Stick({});
            break;
        case Phase::Walk: {
            if (TargetGone()) {
                phase_ = Phase::Choose;
                Stick({});
                break;
            }
            if (!cash_) {
                cash_ = NearbyCash(avatar);
                if (cash_) ++stats_.pickups;
            }
            if (engine::GameObject* c = cash_.get()) {
                auto* collectable = c->GetComponent<game::Collectable>();
                auto* collider = c->GetComponent<engine::Collider>();
                if (collectable != nullptr && collider != nullptr && collider->isActiveAndEnabled()) {
                    SteerTo(avatar, c->transform().position(), now);
                    break;
                }
            }
            if (cash_.IsSet()) {
                // Picked up (or gone): back on the way, with a fresh measure of progress.
                cash_ = nullptr;
                progressTime_ = now;
                bestDistance_ = std::numeric_limits<float>::max();
            }
            if (InsideTarget(avatar)) {
                Stick({});
                phase_ = Phase::Pay;
                payingRemaining_ = -1;
                progressTime_ = now;
                break;
            }
            Vec3 goal = target_.payable->transform().position();
            if (now - progressTime_ > kStuckSeconds) {
                shunned_.push_back({target_.payable, now + kShunSeconds});
                phase_ = Phase::Choose;
                Stick({});
                break;
            }
            if (!SteerTo(avatar, goal, now)) {
                // The path ends short of the object (it stands on a cut-out): push straight in.
                Vec3 d = Flat(goal - avatar);
                if (d.SqrLength() > 1e-6f) Stick(Vec2{d.x, d.z}.Normalized());
            }
            break;
        }
        case Phase::Pay: {
            Stick({});
            if (TargetDone()) {
                ++stats_.levelsPaid;
                stepOutFrom_ = target_.payable ? target_.payable->transform().position() : avatar;
                phase_ = Phase::StepOut;
                progressTime_ = now;
                bestDistance_ = std::numeric_limits<float>::max();
                break;
            }
            Due due;
            if (TargetGone() || !Payable(PayeeOf(target_.payable.get()), due.remaining, due.fee)) {
                phase_ = Phase::Choose;
                break;
            }
            if (player->Money() < due.fee) {
                phase_ = Phase::Choose;  // the cash ran out
                break;
            }
            // Nothing paid for a while with cash enough: payments are held (an upgrade that
            // completed here a moment ago); stepping out and back in releases them.
            if (due.remaining != payingRemaining_) {
                payingRemaining_ = due.remaining;
                progressTime_ = now;
            } else if (now - progressTime_ > kHeldSeconds) {
                stepOutFrom_ = target_.payable->transform().position();
                phase_ = Phase::StepOut;
                progressTime_ = now;
                bestDistance_ = std::numeric_limits<float>::max();
            }
            break;
        }
        case Phase::StepOut: {
            Vec3 away = Flat(avatar - stepOutFrom_);
            away = away.SqrLength() > 1e-6f ? away.Normalized() : Vec3{0, 0, -1};
            bool out = FlatDistance(avatar, stepOutFrom_) > kStepOutDistance && !InsideTarget(avatar);
            if (out || now - progressTime_ > kStuckSeconds) {
                phase_ = Phase::Choose;
                Stick({});
                break;
            }
            Vec3 goal = stepOutFrom_ + away * (kStepOutDistance + 0.5f);
            if (!SteerTo(avatar, goal, now)) Stick(Vec2{away.x, away.z});
            break;
        }
    }
}

void Autoplayer::Choose(double now) {
    std::erase_if(shunned_, [now](const Shunned& s) { return s.until <= now || !s.payable; });
    game::PlayerController* player = game::PlayerController::Instance.get();
    Vec3 avatar = player->transform().position();
    std::int32_t money = player->Money();

    engine::Component* nearestAffordable = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    engine::Component* cheapest = nullptr;
    std::int32_t cheapestDue = std::numeric_limits<std::int32_t>::max();
    float cheapestDistance = std::numeric_limits<float>::max();

    for (const Payee& p : Payees()) {
        engine::Component* c = p.payable;
        Due due;
        if (!Payable(p, due.remaining, due.fee) || !HasPayingTrigger(c->gameObject())) continue;
        if (std::any_of(shunned_.begin(), shunned_.end(),
                        [c](const Shunned& s) { return s.payable.get() == c; }))
            continue;
        float d = FlatDistance(avatar, c->transform().position());
        if (money >= due.remaining && d < nearestDistance) {
            nearestAffordable = c;
            nearestDistance = d;
        }
        if (due.remaining < cheapestDue || (due.remaining == cheapestDue && d < cheapestDistance)) {
            cheapest = c;
            cheapestDue = due.remaining;
            cheapestDistance = d;
        }
    }

    engine::Component* pick = nearestAffordable != nullptr ? nearestAffordable : cheapest;
    if (pick == nullptr) return;  // stays in Choose: everything is paid, or all shunned for now
    target_.payable = pick;
    const auto* u = As<Upgradable>(pick);
    target_.level = u != nullptr ? u->upgradeLevel : 0;
    phase_ = Phase::Walk;
    path_.clear();
    progressTime_ = now;
    bestDistance_ = std::numeric_limits<float>::max();
}

bool Autoplayer::TargetGone() const {
    const engine::Component* c = target_.payable.get();
    return c == nullptr || !c->isActiveAndEnabled();
}

bool Autoplayer::TargetDone() const {
    const engine::Component* c = target_.payable.get();
    if (c == nullptr || !c->isActiveAndEnabled()) return true;  // a paid purchase zone hides itself
    if (const auto* u = As<Upgradable>(c)) return u->upgradeLevel > target_.level || u->sendAmount <= 0;
    if (const auto* z = As<PurchaseZone>(c)) return z->price <= 0;
    return true;
}

bool Autoplayer::InsideTarget(Vec3 avatar) const {
    const engine::Component* c = target_.payable.get();
    if (c == nullptr) return false;
    const engine::GameObject& o = c->gameObject();
    for (const auto* box : o.GetComponents<engine::BoxCollider>()) {
        if (!box->isTrigger || !box->isActiveAndEnabled()) continue;
        // Well inside, so the avatar's own trigger overlaps it whichever way it faces.
        Vec3 local = o.transform().InverseTransformPoint(avatar) - box->center;
        if (std::abs(local.x) <= box->size.x * 0.4f && std::abs(local.z) <= box->size.z * 0.4f) return true;
    }
    return false;
}

engine::Ref<engine::GameObject> Autoplayer::NearbyCash(Vec3 avatar) const {
    engine::GameObject* best = nullptr;
    float bestD = kPickupRadius;
    for (game::Collectable* c : game::Collectable::Launched()) {
        engine::GameObject& o = c->gameObject();
        if (!o.activeInHierarchy() || !o.CompareTag("Collectable") || c->reward <= 0) continue;
        auto* collider = o.GetComponent<engine::Collider>();
        if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
        float d = FlatDistance(avatar, o.transform().position());
        if (d < bestD) {
            best = &o;
            bestD = d;
        }
    }
    return best;
}

bool Autoplayer::SteerTo(Vec3 avatar, Vec3 goal, double now) {
    bool newGoal = FlatDistance(goal, pathGoal_) > 0.25f;
    if (newGoal || path_.empty() || now - pathTime_ > kRepathSeconds) {
        std::vector<Vec3> corners;
        engine::NavWorld& world = engine::NavMesh::world();
        engine::NavPathStatus status =
            world.IsBaked() ? world.FindPath(avatar, goal, corners) : engine::NavPathStatus::Invalid;
        path_.clear();
        if (status == engine::NavPathStatus::Invalid || corners.empty())
            path_.push_back(goal);
        else
            path_.assign(corners.begin() + 1, corners.end());
        if (path_.empty()) path_.push_back(goal);
        pathGoal_ = goal;
        pathTime_ = now;
    }
    while (!path_.empty() && FlatDistance(avatar, path_.front()) < kArrivalRadius) path_.erase(path_.begin());
    float left = FlatDistance(avatar, goal);
    if (left < bestDistance_ - 0.1f) {
        bestDistance_ = left;
        progressTime_ = now;
    }
    if (path_.empty()) {
        Stick({});
        return false;
    }
    Vec3 d = Flat(path_.front() - avatar);
    Stick(Vec2{d.x, d.z}.Normalized());
    return true;
}

}  // namespace sim
