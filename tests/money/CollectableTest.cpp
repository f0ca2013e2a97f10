/*
 * Checks the launch arithmetic of collectables against a table, then flies them in the engine
 * frame by frame and follows landing, spin, pickup, expiry and the list of launched items. The
 * flight tests share one fixture, which resets the engine and sets the global gravity, and they
 * start from the same banknote. Most give it a frame, launch it with StartFlight and step on,
 * often with FlyUntilLanded. Items can be destroyed while frames run, so tests that outlast them
 * hold an engine::Ref and test it before use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "establishment/MoneySpawner.h"
#include "money/Collectable.h"
#include "player/PlayerController.h"

namespace game {
namespace {

using engine::Vec3;

// At this length 60 frames are one second, which is how the frame counts below turn into times.
constexpr double kFrame = 1.0 / 60.0;
constexpr Vec3 kDoubled = engine::Application::kDefaultGravity * 2.0f;

using test_support::Frames;

// ---- launch data ----

struct LaunchCase {
    Vec3 from, target;
    float gravityFactor;
    float time;
    Vec3 velocity;
};

class LaunchData : public ::testing::TestWithParam<LaunchCase> {};

// The row's gravityFactor scales the default gravity, so the expected numbers do not depend on the
// global gravity that the flight tests change.
TEST_P(LaunchData, PassesThroughAnApexFourUnitsAboveTheTargetHeight) {
    const LaunchCase& c = GetParam();
    auto d = Collectable::CalculateLaunchData(c.from, c.target,
                                              engine::Application::kDefaultGravity * c.gravityFactor);
    EXPECT_NEAR(d.timeToTarget, c.time, 1e-3);
    EXPECT_NEAR(d.initialVelocity.x, c.velocity.x, 1e-3);
    EXPECT_NEAR(d.initialVelocity.y, c.velocity.y, 1e-3);
    EXPECT_NEAR(d.initialVelocity.z, c.velocity.z, 1e-3);
}

// First row: gravity is 19.62 and the item climbs 4 units, from y = 1 to y = 5, so it starts
// upwards at sqrt(2 * 19.62 * 4) = 12.5284. Climbing takes 0.6386 s and falling 5 units takes
// 0.7139 s, together 1.3525 s. Covering 4 units sideways in that time needs 2.9575 a second.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchData,
    ::testing::Values(LaunchCase{{0, 1, 0}, {4, 0, 0}, 2, 1.3525f, {2.9575f, 12.5284f, 0}},
                      // Doubling gravity again shortens the flight; the target stays the same.
                      LaunchCase{{0, 1, 0}, {4, 0, 0}, 4, 0.9564f, {4.1826f, 17.7178f, 0}},
                      // Sideways in z, from the floor onto the floor: up 4, down 4.
                      LaunchCase{{1, 0, 1}, {1, 0, -3}, 1, 1.8061f, {0, 8.8589f, -2.2147f}}));

// ---- flights ----

class Flights : public ::testing::Test {
protected:
    // Seeding gives each test the same random sequence, whichever tests ran before it.
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::PlayerPrefs::DeleteAll();
        engine::Random::Seed(11);
        engine::Application::gravity = kDoubled;
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        // Gravity is global, so without this later tests in the same process would start with the
        // doubled value.
        engine::Application::gravity = engine::Application::kDefaultGravity;
    }
    // A banknote as the cash template has it: tagged, its trigger collider off, no body.
    static Collectable* Banknote(Vec3 at) {
        engine::GameObject* o = engine::GameObject::Create("Cash");
        o->SetTag("Collectable");
        o->transform().SetPosition(at);
        auto* col = o->AddComponent<engine::BoxCollider>();
        col->isTrigger = true;
        col->size = {0.5f, 0.1f, 0.25f};
        // Starts off so that finding it enabled after StartFlight proves that the launch switched
        // it on.
        col->SetEnabled(false);
        return o->AddComponent<Collectable>();
    }
};

struct Landing {
    std::vector<Vec3> path;  // one position per frame of flight
    // -1 means not yet; FlyUntilLanded tests for a negative value, and callers take a negative
    // landedAt as a flight that never ended.
    double launchedAt = -1, landedAt = -1;
};

// Call it after StartFlight: the start position and the body are read once on entry, and without a
// body no landing is ever noticed. The launch is the first frame in which the item has moved, the
// landing the first after it in which the body is kinematic. The landing frame's position is the
// last one in path.
Landing FlyUntilLanded(Collectable& item, Vec3 target) {
    Landing out;
    const Vec3 start = item.transform().position();
    engine::Ref<engine::Rigidbody> body = item.GetComponent<engine::Rigidbody>();
    // 600 frames are 10 seconds, enough for these flights and well short of the 30 seconds after
    // which an item expires.
    for (int i = 0; i < 600 && out.landedAt < 0; ++i) {
        Frames(1);
        Vec3 p = item.transform().position();
        if (out.launchedAt < 0 && p != start) out.launchedAt = engine::Time::time();
        if (out.launchedAt >= 0) out.path.push_back(p);
        if (out.launchedAt >= 0 && body && body->isKinematic) out.landedAt = engine::Time::time();
    }
    (void)target;
    return out;
}

TEST_F(Flights, ALaunchedItemLandsOnItsTargetUnderDoubledGravity) {
    const Vec3 from{0, 1, 0}, target{4, 0, 0};
    Collectable* item = Banknote(from);
    Frames(1);
    item->StartFlight(target, 5);
    EXPECT_EQ(item->reward, 5);
    EXPECT_TRUE(item->GetComponent<engine::BoxCollider>()->enabled()) << "a launched item can be touched";
    const float flight = Collectable::CalculateLaunchData(from, target, kDoubled).timeToTarget;

    Landing l = FlyUntilLanded(*item, target);
    ASSERT_GE(l.landedAt, 0) << "never landed";
    // Keeps the size() - 2 index below valid. That entry is the last one before the landing frame,
    // so it shows where physics alone took the item.
    ASSERT_GE(l.path.size(), 3u);
    EXPECT_LT(engine::Distance(item->transform().position(), target), 1e-4f);
    // Before it is put down the body itself has flown to within a frame's travel of the point
    // and passed the apex, 4 units above the target's height.
    EXPECT_LT(engine::Distance(l.path[l.path.size() - 2], target), 0.3f);
    // The start is at y = 1 and the climb is 4 units, so the top is expected at 5.
    float apex = 0;
    for (Vec3 p : l.path) apex = std::max(apex, p.y);
    EXPECT_NEAR(apex, 5.0f, 0.05f);
    // 0.05 s allows three frames of difference, as both times are only seen at frame ends.
    EXPECT_NEAR(l.landedAt - l.launchedAt, flight, 0.05);
}

// Gravity changes after SetUp but before the launch, so a value remembered from earlier would miss
// the target. The item comes down at about 20.5 units a second, or 0.34 a frame, hence the wider
// limit of 0.4 on the last point before landing.
TEST_F(Flights, TheLaunchReadsTheGravityItFindsAfterAnotherDoubling) {
    engine::Application::gravity = kDoubled * 2.0f;
    const Vec3 from{-2, 1, 3}, target{1, 0, -1};
    Collectable* item = Banknote(from);
    Frames(1);
    item->StartFlight(target, 1);
    Landing l = FlyUntilLanded(*item, target);
    ASSERT_GE(l.landedAt, 0);
    EXPECT_LT(engine::Distance(l.path[l.path.size() - 2], target), 0.4f);
    EXPECT_NEAR(l.landedAt - l.launchedAt,
                Collectable::CalculateLaunchData(from, target, kDoubled * 2.0f).timeToTarget, 0.05);
}

TEST_F(Flights, ALandedItemStaysAndSpinsAtNinetyDegreesASecond) {
    Collectable* item = Banknote({0, 1, 0});
    Frames(1);
    item->StartFlight(Vec3{2, 0, 2}, 1);
    FlyUntilLanded(*item, {2, 0, 2});
    Frames(1);
    const Vec3 rest = item->transform().position();
    const engine::Quat before = item->transform().rotation();
    // Half a second at 90 degrees a second is 45. One frame turns 1.5 degrees, so the tolerance of
    // 1 would catch a single lost frame.
    Frames(30);
    EXPECT_NEAR(engine::Angle(before, item->transform().rotation()), 45.0f, 1.0f);
    EXPECT_LT(engine::Distance(item->transform().position(), rest), 1e-4f);
}

// The cash search reads the launched list instead of every object: an item is on it from its
// launch (once, however often launched) until it is gone, whether picked up, expired or cleared.
TEST_F(Flights, TheLaunchedListHoldsEveryLaunchedItemInLaunchOrderUntilItIsGone) {
    auto launched = [] { return Collectable::Launched(); };
    engine::Ref<Collectable> first = Banknote({0, 1, 0});
    engine::Ref<Collectable> second = Banknote({1, 1, 0});
    engine::Ref<Collectable> shown = Banknote({2, 1, 0});
    Frames(1);
    // Creating an item does not list it; only a launch does.
    EXPECT_EQ(launched(), std::vector<Collectable*>{});
    // Launched in the opposite order to creation, so the list can only match if it follows the
    // launches. The repeated launch of first must neither add it twice nor move it.
    second->StartFlight(Vec3{3, 0, 0}, 5);
    first->StartFlight(Vec3{4, 0, 0}, 7);
    first->StartFlight(Vec3{4, 0, 1}, 7);
    shown->StartFlight();  // rising and vanishing, it is worth nothing
    EXPECT_EQ(launched(), (std::vector<Collectable*>{second.get(), first.get()}));

    FlyUntilLanded(*second, {3, 0, 0});
    second->Collect();
    Frames(40);  // the pickup's chase is over
    ASSERT_FALSE(second);
    EXPECT_EQ(launched(), std::vector<Collectable*>{first.get()});

    // Launched about two seconds after first began its life, more than the 0.3 s by which expiry
    // times may differ. It is therefore still listed when first is found gone, even though the
    // loop looks only every half second.
    engine::Ref<Collectable> third = Banknote({0, 1, 0});
    third->StartFlight(Vec3{2, 0, 2}, 1);
    EXPECT_EQ(launched(), (std::vector<Collectable*>{first.get(), third.get()}));
    while (first) Frames(30);  // expired
    EXPECT_EQ(launched(), std::vector<Collectable*>{third.get()});
    engine::Engine::Get().Reset();
    EXPECT_EQ(launched(), std::vector<Collectable*>{});
}

// The spin of one frame is kept while frames last the same: longer frames turn it further.
TEST_F(Flights, ALandedItemSpinsByTheLengthOfEachFrameWhenFramesChangeLength) {
    Collectable* item = Banknote({0, 1, 0});
    Frames(1);
    item->StartFlight(Vec3{2, 0, 2}, 1);
    FlyUntilLanded(*item, {2, 0, 2});
    Frames(1);
    for (double frame : {kFrame, 2 * kFrame, kFrame / 2}) {
        SCOPED_TRACE(frame);
        const engine::Quat before = item->transform().rotation();
        // Gives 30, 15 and 60 frames for the three lengths, each adding up to half a second and so
        // 45 degrees. Rounding matters because the quotient can fall just below a whole number,
        // and a plain cast would then drop a frame.
        Frames(static_cast<int>(std::lround(0.5 / frame)), frame);  // half a second
        EXPECT_NEAR(engine::Angle(before, item->transform().rotation()), 45.0f, 0.5f);
    }
}

TEST_F(Flights, AnUncollectedItemExpiresBetweenThirtyAndThirtyPointThreeSeconds) {
    engine::Ref<Collectable> item = Banknote({0, 1, 0});
    Frames(1);  // its first frame: the expiry is scheduled from here
    const double born = engine::Time::time();
    item->StartFlight(Vec3{1, 0, 0}, 1);
    while (item && engine::Time::time() - born < 29.95) Frames(1);
    // The first loop also ends if the item vanishes early; this tells that apart from reaching
    // 29.95 s.
    ASSERT_TRUE(item) << "gone too early";
    while (item && engine::Time::time() - born < 31) Frames(1);
    EXPECT_FALSE(item);
    EXPECT_GE(engine::Time::time() - born, 30.0);
    // The two extra frames are there because the loop notices the loss only at a frame's end, up
    // to a frame or so late.
    EXPECT_LE(engine::Time::time() - born, 30.3 + 2 * kFrame);
}

// DestroyAfter empties the slot at once, before any frame runs, while the objects themselves go
// within the next 20 frames. Only the item tagged GoldBar may clear it, so the note is tried
// first, while the slot is still filled.
TEST_F(Flights, AnExpiringGoldBarFreesTheGoldBarSlotAndABanknoteLeavesItAlone) {
    engine::Ref<Collectable> bar = Banknote({0, 1, 0});
    bar->gameObject().SetTag("GoldBar");
    engine::Ref<Collectable> note = Banknote({1, 1, 0});
    Collectable::currentGoldBar = bar;
    note->DestroyAfter();
    EXPECT_EQ(Collectable::currentGoldBar.get(), bar.get());
    bar->DestroyAfter();
    EXPECT_FALSE(Collectable::currentGoldBar);
    Frames(20);
    EXPECT_FALSE(bar);
    EXPECT_FALSE(note);
}

TEST_F(Flights, AnArcWhoseTargetIsDestroyedHalfwayEndsAtItsLastPlace) {
    engine::GameObject* target = engine::GameObject::Create("Lock");
    target->transform().SetPosition({3, 1, 0});
    engine::Ref<Collectable> item = Banknote({0, 4, 0});
    item->StartFlight(target->transform());
    Frames(10);
    target->transform().SetPosition({5, 1, 1});  // it moves; the arc follows
    Frames(20);
    engine::Destroy(target);
    Vec3 last = item->transform().position();
    // The position is saved before each frame because the item cannot be read once the arc has
    // removed it. When the loop ends, last is where the item stood before the frame that removed
    // it. The limit of 120 frames stops a stuck arc after two seconds.
    for (int i = 0; i < 120 && item; ++i) {
        last = item->transform().position();
        Frames(1);
    }
    EXPECT_FALSE(item) << "the arc removes its item";
    EXPECT_LT(engine::Distance(last, {5, 1, 1}), 1e-3f);
}

// The reward given at launch comes back from Collect at once; the chase that follows is only
// movement. It starts about 4.9 units from the goal at (6, 2, 2), so after 0.3 s less than about
// 1.7 may remain.
TEST_F(Flights, ACollectedItemPaysItsRewardAndChasesTheAvatarWhileShrinking) {
    engine::GameObject* avatar = engine::GameObject::Create("Player");
    avatar->AddComponent<PlayerController>();
    avatar->transform().SetPosition({6, 0, 2});
    engine::Ref<Collectable> item = Banknote({0, 1, 0});
    Frames(1);
    item->StartFlight(Vec3{2, 0, 0}, 37);
    FlyUntilLanded(*item, {2, 0, 0});
    // Read before Collect, as the pickup starts the shrinking this is compared with.
    const float landedScale = item->transform().localScale().x;

    EXPECT_EQ(item->Collect(), 37);
    const Vec3 goal = avatar->transform().position() + Vec3{0, 2, 0};
    float before = engine::Distance(item->transform().position(), goal);
    Frames(18);  // 0.3 s
    ASSERT_TRUE(item);
    float after = engine::Distance(item->transform().position(), goal);
    EXPECT_LT(after, before * 0.35f) << "it closes in on 2 units above the avatar";
    EXPECT_LT(item->transform().localScale().x, landedScale);
    Frames(16);  // 0.57 s after the pickup
    EXPECT_FALSE(item);
}

// Launched without a target, the item is still there and above 3 units after 55 frames (0.92 s),
// and gone after 65 (1.08 s).
TEST_F(Flights, ARiseAndVanishIsGoneAboutASecondLater) {
    engine::Ref<Collectable> item = Banknote({0, 0, 0});
    item->StartFlight();
    Frames(55);
    ASSERT_TRUE(item);
    EXPECT_GT(item->transform().position().y, 3.0f);
    Frames(10);
    EXPECT_FALSE(item);
}

}  // namespace
}  // namespace game
