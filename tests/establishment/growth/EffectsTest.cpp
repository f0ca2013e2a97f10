// The establishment's effects as the content gives them: every upgradable object and worker of
// every layout bursts when it levels up and shows an effect of another look after a free
// upgrade, and neither plays on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "GrowthScene.h"
#include "engine/render/ParticleSystem.h"
#include "establishment/Bartender.h"

namespace growth_test {
namespace {

using engine::ParticleSystem;
using game::TileUpgrade;
using game::Upgradable;
using game::Worker;

// Particles in flight in an effect and the systems under it.
std::size_t InFlight(const ParticleSystem& effect) {
    // Hidden children are counted as well, so an effect on an inactive object still shows up in
    // the total.
    std::size_t n = 0;
    for (const ParticleSystem* s : effect.gameObject().GetComponentsInChildren<ParticleSystem>(true))
        n += s->particleCount();
    return n;
}

// Finished effects remove themselves and leave their references empty; those count as zero
// particles.
std::size_t InFlight(const std::vector<engine::Ref<ParticleSystem>>& effects) {
    std::size_t n = 0;
    for (const auto& e : effects)
        if (e) n += InFlight(*e);
    return n;
}

// The objects an effect is made of, held so that the test sees them go (or stay).
std::vector<engine::Ref<engine::GameObject>> ObjectsOf(const ParticleSystem& effect) {
    // These are engine references, not raw pointers, because the objects may be destroyed while
    // the test still holds the list.
    std::vector<engine::Ref<engine::GameObject>> out;
    for (ParticleSystem* s : effect.gameObject().GetComponentsInChildren<ParticleSystem>(true))
        out.emplace_back(&s->gameObject());
    return out;
}

// A reference turns false once its object is destroyed, so this is the number of objects still in
// the scene.
std::size_t Standing(const std::vector<engine::Ref<engine::GameObject>>& objects) {
    return static_cast<std::size_t>(
        std::count_if(objects.begin(), objects.end(), [](const auto& o) { return static_cast<bool>(o); }));
}

// The order of the casts decides the answer: an object that is both a bartender and a worker
// counts as a bartender. Whatever matches none of the special types is furniture.
const char* KindOf(const Upgradable& u) {
    if (dynamic_cast<const TileUpgrade*>(&u) != nullptr) return "tile zone";
    if (dynamic_cast<const game::Bartender*>(&u) != nullptr) return "bartender";
    if (dynamic_cast<const Worker*>(&u) != nullptr) return "worker";
    if (dynamic_cast<const game::MoneySpawner*>(&u) != nullptr) return "cash machine";
    return "furniture";
}

class Effects : public GrowthScene {
protected:
    // Whether `effects` put particles in the air within `seconds` of game time.
    static bool ShowWithin(const std::vector<engine::Ref<ParticleSystem>>& effects, double seconds) {
        // Looks before advancing, so an effect already in the air costs no time, and stops at the
        // first particle. The check after the loop covers the last frame.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (InFlight(effects) > 0) return true;
            Frames(1);
        }
        return InFlight(effects) > 0;
    }

    // What the player can pay right now, as the bot would see it.
    static bool Payable(const Upgradable& u) {
        // Leaves out objects that are hidden or have nothing left to send, and zones still locked.
        // A worker can be paid only while its object carries the "Worker" tag.
        if (!u.gameObject().activeInHierarchy() || u.sendAmount <= 0 || u.fee <= 0) return false;
        if (const auto* z = dynamic_cast<const TileUpgrade*>(&u); z != nullptr && z->isLocked) return false;
        return dynamic_cast<const Worker*>(&u) == nullptr || u.gameObject().CompareTag("Worker");
    }
};

TEST_F(Effects, EveryUpgradableAndWorkerOfEveryLayoutHasALevelUpBurstAndARewardedEffectThatLooksOther) {
    for (const char* name : kLayouts) {
        SCOPED_TRACE(name);
        engine::GameObject* root = StartLayout(name);
        ASSERT_NE(root, nullptr);
        // Time for an effect that starts by itself to show particles; the count at the end of the
        // loop must still be zero.
        Seconds(2);
        // Includes inactive objects, so furniture in rooms not yet unlocked is checked too.
        const auto upgradables = root->GetComponentsInChildren<Upgradable>(true);
        ASSERT_FALSE(upgradables.empty());
        for (const Upgradable* u : upgradables) {
            const std::string who = u->gameObject().Path();
            ASSERT_FALSE(u->upgradeParticles.empty()) << who << " has no level-up effect";
            ASSERT_FALSE(u->rewardedParticles.empty()) << who << " has no rewarded effect";
            // Colours are collected from the whole burst, sparks included, so that no part of the
            // rewarded effect may share a start colour with any part of the burst.
            std::vector<engine::Color> burstColours;
            for (const auto& p : u->upgradeParticles) {
                ASSERT_TRUE(p) << who;
                EXPECT_TRUE(p->gameObject().transform().IsChildOf(u->transform())) << who;
                for (const ParticleSystem* s :
                     p->gameObject().GetComponentsInChildren<ParticleSystem>(true)) {
                    burstColours.push_back(s->startColor);
                    EXPECT_FALSE(s->looping) << who << ": a burst, not a lasting effect";
                }
            }
            for (const auto& p : u->rewardedParticles) {
                ASSERT_TRUE(p) << who;
                for (const ParticleSystem* s :
                     p->gameObject().GetComponentsInChildren<ParticleSystem>(true)) {
                    EXPECT_EQ(std::count(burstColours.begin(), burstColours.end(), s->startColor), 0)
                        << who << ": the two effects look alike";
                    EXPECT_FALSE(s->looping) << who;
                }
                for (const auto& b : u->upgradeParticles) EXPECT_NE(p.get(), b.get()) << who;
            }
            EXPECT_EQ(InFlight(u->upgradeParticles) + InFlight(u->rewardedParticles), 0u)
                << who << ": an effect played before anything happened";
        }
        // Ends this layout before the next one starts. GoogleTest calls TearDown once more after
        // the test body, so it has to stand being repeated.
        TearDown();
    }
}

TEST_F(Effects, EachKindBurstsWhenPaidAndSparklesAfterAFreeUpgrade) {
    // Every kind of object, paid by the player once and upgraded for free once.
    const std::set<std::string> kinds{"furniture", "cash machine", "worker", "bartender", "tile zone"};
    // Both sets carry over from layout to layout, so a later layout only has to supply the kinds
    // still missing.
    std::set<std::string> paid, free;
    for (const char* name : kLayouts) {
        SCOPED_TRACE(name);
        engine::GameObject* root = StartLayout(name);
        ASSERT_NE(root, nullptr);
        // `t` counts the half-second pauses between passes, not the time spent inside the checks.
        // The loop ends early once both sets are full.
        for (double t = 0; t < 900 && (paid.size() < kinds.size() || free.size() < kinds.size()); t += 0.5) {
            // Asked again on each pass, because purchases bring further objects into play.
            for (Upgradable* u : root->GetComponentsInChildren<Upgradable>(false)) {
                if (!Payable(*u)) continue;
                const std::string kind = KindOf(*u);
                const std::string who = u->gameObject().Path();
                // Topped up for each object so that a price can never be the reason a level-up
                // fails.
                player->SetMoney(1'000'000);
                if (!paid.contains(kind)) {
                    const std::int32_t money = player->Money();
                    PayLevel(*u);
                    EXPECT_LT(player->Money(), money) << who;
                    // The longer wait allows for level-ups that are confirmed late; a zone, for
                    // instance, confirms about a second after it is paid.
                    EXPECT_TRUE(ShowWithin(u->upgradeParticles, 2.5))
                        << who << ": a paid level-up showed nothing";
                    paid.insert(kind);
                } else if (!free.contains(kind)) {
                    // The next payable object of a kind already paid, or the same one at its next
                    // level, takes the free upgrade, which must leave the cash untouched.
                    const std::int32_t money = player->Money();
                    u->FreeUpgrade();
                    EXPECT_EQ(player->Money(), money) << who;
                    // The rewarded effect is looked for first and within half a second, since the
                    // burst may follow only when the level is confirmed.
                    EXPECT_TRUE(ShowWithin(u->rewardedParticles, 0.5))
                        << who << ": a free upgrade showed nothing";
                    EXPECT_TRUE(ShowWithin(u->upgradeParticles, 2.5))
                        << who << ": its level-up showed nothing";
                    free.insert(kind);
                } else {
                    // With both checks done for this kind, paying simply moves the layout along
                    // until the missing kinds turn up.
                    PayLevel(*u);
                }
            }
            Seconds(0.5);
        }
        TearDown();
    }
    // Guards against an empty success: a kind that was never met would otherwise go unchecked
    // without a failure.
    EXPECT_EQ(paid, kinds);
    EXPECT_EQ(free, kinds);
}

TEST_F(Effects, AnUnlockedZoneBurstsWhereItStoodAndTheEffectsRemoveThemselvesAfterwards) {
    engine::GameObject* root = StartLayout("levels/parlour");
    ASSERT_NE(root, nullptr);
    // Zones open as the tile's furniture is bought.
    TileUpgrade* zone = nullptr;
    // Buys whatever is payable until a zone can be paid, and leaves that zone unpaid for the free
    // upgrade below.
    for (double t = 0; t < 120 && zone == nullptr; t += 0.5) {
        for (Upgradable* u : root->GetComponentsInChildren<Upgradable>(false)) {
            if (!Payable(*u)) continue;
            if (auto* z = dynamic_cast<TileUpgrade*>(u)) {
                zone = z;
                break;
            }
            player->SetMoney(1'000'000);
            PayLevel(*u);
        }
        Seconds(0.5);
    }
    ASSERT_NE(zone, nullptr) << "buying the parlour's first room opens a zone";
    // Noted before the unlock, to compare with where the burst is once the zone has hidden.
    const engine::Vec3 where = zone->transform().position();
    ASSERT_FALSE(zone->upgradeParticles.empty());
    ASSERT_FALSE(zone->rewardedParticles.empty());
    engine::Ref<ParticleSystem> burst = zone->upgradeParticles.front();
    engine::Ref<ParticleSystem> sparkle = zone->rewardedParticles.front();
    // Listed while the effects are still whole; after they finish there is nothing left to collect
    // the objects from.
    const auto burstObjects = ObjectsOf(*burst);
    const auto sparkleObjects = ObjectsOf(*sparkle);
    ASSERT_GT(burstObjects.size(), 1u) << "the burst has sparks of its own";
    player->SetMoney(1'000'000);
    zone->FreeUpgrade();
    Seconds(1.2);  // a zone confirms its steps a second later; then it hides
    EXPECT_FALSE(zone->gameObject().activeInHierarchy());
    ASSERT_TRUE(burst);
    ASSERT_TRUE(sparkle);
    EXPECT_GT(InFlight(*burst), 0u) << "the unlock burst plays although its zone is hidden";
    EXPECT_GT(InFlight(*sparkle), 0u) << "the free unlock's effect is not cut short";
    // The burst has to stay within one unit of the zone's old place, even though the zone itself
    // is no longer active.
    EXPECT_LT(engine::Distance(burst->transform().position(), where), 1.0f);
    // About 5.2 seconds after the upgrade both effects must have ended and taken their child
    // objects with them.
    Seconds(4);
    EXPECT_EQ(burst.get(), nullptr) << "a finished effect is removed";
    EXPECT_EQ(sparkle.get(), nullptr);
    EXPECT_EQ(Standing(burstObjects), 0u) << "the burst's objects stay behind";
    EXPECT_EQ(Standing(sparkleObjects), 0u);
}

TEST_F(Effects, AnObjectsLastLevelBurstsWhereItStandsAndTheBurstRemovesItselfWithItsSparks) {
    engine::GameObject* root = StartLayout("levels/parlour");
    ASSERT_NE(root, nullptr);
    // The first piece of furniture the player can pay, paid to its last level.
    Upgradable* piece = nullptr;
    // KindOf returns a character pointer; wrapping it in a string compares the text rather than
    // the addresses.
    for (Upgradable* u : root->GetComponentsInChildren<Upgradable>(false))
        if (Payable(*u) && std::string(KindOf(*u)) == "furniture") {
            piece = u;
            break;
        }
    ASSERT_NE(piece, nullptr) << "the parlour opens with furniture to buy";
    ASSERT_FALSE(piece->upgradeParticles.empty());
    engine::Ref<ParticleSystem> burst = piece->upgradeParticles.front();
    const auto objects = ObjectsOf(*burst);
    ASSERT_GT(objects.size(), 1u) << "the burst has sparks of its own";
    const auto levels = static_cast<std::int32_t>(piece->upgradeDatas.size());
    // The guard bounds the attempts, for example 20 for three levels, so a piece that stops taking
    // payment fails the check below instead of looping forever.
    for (int guard = 0; piece->upgradeLevel < levels && guard < 4 * levels + 8; ++guard) {
        player->SetMoney(1'000'000);
        // The level is remembered before paying, because it may rise only some frames later; the
        // wait then ends on the frame it does, or after 1.5 seconds.
        const std::int32_t before = piece->upgradeLevel;
        PayLevel(*piece);
        // The lock ornament opens before the first level counts; the avatar's hold then ends.
        for (int i = 0; piece->upgradeLevel == before && i < static_cast<int>(1.5 / kFrame); ++i) Frames(1);
        // No pause follows the last level, so the checks below catch its burst before it has had
        // time to finish.
        if (piece->upgradeLevel < levels) Seconds(1);
    }
    ASSERT_EQ(piece->upgradeLevel, levels) << piece->gameObject().Path() << " is not complete";
    ASSERT_EQ(Standing(objects), objects.size()) << "the last burst went before it was seen";
    // Once the piece is complete its burst must hang elsewhere in the scene, no longer under the
    // piece.
    EXPECT_FALSE(objects.front()->transform().IsChildOf(piece->transform()))
        << "the last burst stays on the finished object";
    // Long enough for the burst to finish; its own object and its sparks must then be gone.
    Seconds(5);
    EXPECT_EQ(Standing(objects), 0u) << "a finished burst leaves its objects behind";
}

}  // namespace
}  // namespace growth_test
