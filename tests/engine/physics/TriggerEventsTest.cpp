/*
 * Steps a PhysicsWorld and compares the trigger events it hands out with exact expected lists, so
 * a missing, extra or misordered event fails. A pair gives Enter at the first step that finds it
 * overlapping, Stay at later ones and Exit when it ends. Events gather in a buffer until they are
 * taken, so what a test reads also holds whatever was left from before. Some tests use the
 * fixture's world, while table tests build a fresh one per row so that no pair carries over. Box
 * sizes are full widths here: a size of 2 puts the faces at 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace engine {
namespace {

using Phase = TriggerPhase;

// Adds nothing to the base fixture; it names the suite and serves as the base of the parameterised
// fixture further down.
class TriggerEventsTest : public PhysicsFixture {};

TEST_F(TriggerEventsTest, AKinematicBodyCrossingAStaticTriggerEntersOnceStaysInsideAndExitsOnce) {
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef walker = Make({-3.1f, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);

    bool wasInside = false;
    int enters = 0, exits = 0;
    for (int step = 0; step <= 25; ++step) {
        // The path runs from -3.1 to 3.15 and never lands on the boundary, so rounding cannot
        // change an answer. Step 6 is at -1.6 and still outside, step 7 at -1.35 enters, step 18
        // at 1.4 is the last one inside and step 19 at 1.65 exits.
        float x = -3.1f + 0.25f * static_cast<float>(step);
        MoveTo(walker.object, {x, 0, 0});
        std::vector<TriggerEvent> events = StepEvents();
        bool inside = std::abs(x) < 1.5f;  // sphere surface reaches the box face at |x| = 1.5
        std::vector<TriggerEvent> expected;
        if (inside && !wasInside) expected.push_back(MakeEvent(Phase::Enter, trigger, walker));
        if (inside && wasInside) expected.push_back(MakeEvent(Phase::Stay, trigger, walker));
        if (!inside && wasInside) expected.push_back(MakeEvent(Phase::Exit, trigger, walker));
        EXPECT_EQ(events, expected) << "at x = " << x;
        // The expected events come from the same flags, so these counts check the path itself:
        // without them a path that missed the box would still pass with empty lists.
        enters += inside && !wasInside;
        exits += !inside && wasInside;
        wasInside = inside;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(errors.empty());
}

struct ExactCase {
    const char* name;
    ColliderDef trigger;
    PhysicsPose triggerPose;
    ColliderDef other;
    Vec3 direction;  // the other collider approaches along this axis from far out
    float touching;  // distance along `direction` at which the two surfaces meet
};

PhysicsPose At(Vec3 p, Quat q = {}, Vec3 s = Vec3::One()) {
    return {p, q, s};
}

// A gap of a hundredth is no overlap and a hundredth of penetration is one, for every shape pair:
// no early enter from collision margins, no late exit from contacts remembered across steps.
TEST_F(TriggerEventsTest, OverlapIsExactForEveryShapePairPlacementAndScale) {
    // Each touching distance is the sum of how far the two shapes reach along the axis. Box
    // against capsule end: 1 + 1 = 2, as the capsule's height of 2 includes its caps. The scaled
    // box has its centre moved to 1 * 2 = 2 and its half width grown to 0.5 * 2 = 1, so its far
    // face is at 3 and the sphere of 0.5 meets it at 3.5. The scaled sphere takes the factor 3
    // from y even along x: 0.5 * 3 + 0.5 = 2.
    const std::vector<ExactCase> cases = {
        {"box / sphere",
         ColliderDef::Box({}, {2, 2, 2}, true),
         At({}),
         ColliderDef::Sphere({}, 0.5f),
         {1, 0, 0},
         1.5f},
        {"box / box",
         ColliderDef::Box({}, {2, 2, 2}, true),
         At({}),
         ColliderDef::Box({}, {1, 1, 1}),
         {0, 0, 1},
         1.5f},
        {"box / capsule side",
         ColliderDef::Box({}, {2, 2, 2}, true),
         At({}),
         ColliderDef::Capsule({}, 0.3f, 2),
         {1, 0, 0},
         1.3f},
        {"box / capsule end",
         ColliderDef::Box({}, {2, 2, 2}, true),
         At({}),
         ColliderDef::Capsule({}, 0.3f, 2),
         {0, 1, 0},
         2.0f},
        {"sphere / sphere",
         ColliderDef::Sphere({}, 1, true),
         At({}),
         ColliderDef::Sphere({}, 0.5f),
         {0, 0, -1},
         1.5f},
        {"sphere / capsule end",
         ColliderDef::Sphere({}, 1, true),
         At({}),
         ColliderDef::Capsule({}, 0.5f, 3),
         {0, -1, 0},
         2.5f},
        {"capsule / capsule",
         ColliderDef::Capsule({}, 0.5f, 2, true),
         At({}),
         ColliderDef::Capsule({}, 0.5f, 2),
         {1, 0, 0},
         1.0f},
        {"box turned 45 degrees, edge first",
         ColliderDef::Box({}, {2, 2, 2}, true),
         At({}, Quat::AngleAxis(45, Vec3::Up())),
         ColliderDef::Sphere({}, 0.5f),
         {1, 0, 0},
         std::sqrt(2.0f) + 0.5f},
        {"capsule lying along x",
         ColliderDef::Capsule({}, 0.5f, 4, true),
         At({}, Quat::AngleAxis(90, {0, 0, 1})),
         ColliderDef::Sphere({}, 0.5f),
         {1, 0, 0},
         2.5f},
        {"scaled box with offset centre",
         ColliderDef::Box({1, 0, 0}, {1, 1, 1}, true),
         At({}, {}, {2, 1, 1}),
         ColliderDef::Sphere({}, 0.5f),
         {1, 0, 0},
         3.5f},
        {"scaled sphere takes the largest axis",
         ColliderDef::Sphere({}, 0.5f, true),
         At({}, {}, {1, 3, 1}),
         ColliderDef::Sphere({}, 0.5f),
         {1, 0, 0},
         2.0f},
    };
    // The id is the same for every row, which works because each row has its own world.
    PhysicsObjectId id = 100;
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        ASSERT_TRUE(w.AddObject(id, c.triggerPose));
        ColliderRef trigger{id, w.AddCollider(id, c.trigger)};
        // The other collider starts 2 beyond touching, but no step runs there; the first pose that
        // is tested is the one stepAt sets.
        ASSERT_TRUE(w.AddObject(id + 1, At(c.direction * (c.touching + 2))));
        ColliderRef other{id + 1, w.AddCollider(id + 1, c.other)};
        ASSERT_TRUE(w.AddRigidBody(id + 1, RigidBodyDef::Kinematic()));
        // Moves, steps and drains the buffer, so each result holds the events of one step. The
        // checks inside are EXPECT because a gtest ASSERT returns without a value and would not
        // compile in a lambda that returns events.
        auto stepAt = [&](float distance) {
            EXPECT_TRUE(w.SetPose(id + 1, At(c.direction * distance)));
            EXPECT_TRUE(w.Step(kFixedDt));
            return w.TakeTriggerEvents();
        };
        using Events = std::vector<TriggerEvent>;
        EXPECT_EQ(stepAt(c.touching + 0.01f), Events{}) << "a gap of 0.01 is no overlap";
        EXPECT_EQ(stepAt(c.touching - 0.01f), Events{MakeEvent(Phase::Enter, trigger, other)});
        // The pair overlapped in the step before, so this is where a contact kept alive by a
        // margin would show up as a Stay instead of an Exit.
        EXPECT_EQ(stepAt(c.touching + 0.01f), Events{MakeEvent(Phase::Exit, trigger, other)});
    }
    EXPECT_TRUE(errors.empty());
}

// One collider's part in a pair. BodyKind::None means that no rigid body is added, which makes the
// collider static.
struct Side {
    bool trigger;
    BodyKind body;
};

struct RuleCase {
    const char* name;
    Side first, second;
    bool pairs;
};

TEST_F(TriggerEventsTest, APairCountsOnlyWithATriggerAndARigidBodyBetweenThem) {
    // A pair needs at least one trigger and at least one rigid body, and one side may bring both.
    // Two static triggers fail for want of a body, two kinematic solids for want of a trigger.
    // Kinematic against kinematic does count, as does kinematic against static.
    const std::vector<RuleCase> cases = {
        {"static trigger, static solid", {true, BodyKind::None}, {false, BodyKind::None}, false},
        {"two static triggers", {true, BodyKind::None}, {true, BodyKind::None}, false},
        {"static trigger, kinematic solid", {true, BodyKind::None}, {false, BodyKind::Kinematic}, true},
        {"static solid, kinematic trigger", {false, BodyKind::None}, {true, BodyKind::Kinematic}, true},
        {"two kinematic triggers", {true, BodyKind::Kinematic}, {true, BodyKind::Kinematic}, true},
        {"static trigger, dynamic solid", {true, BodyKind::None}, {false, BodyKind::Dynamic}, true},
        {"kinematic solid, dynamic trigger", {false, BodyKind::Kinematic}, {true, BodyKind::Dynamic}, true},
        {"two kinematic solids", {false, BodyKind::Kinematic}, {false, BodyKind::Kinematic}, false},
        {"static solid, dynamic solid", {false, BodyKind::None}, {false, BodyKind::Dynamic}, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        // Builds one side: the object first, then its collider, then a body if the row asks for
        // one. The returned ref holds just the two ids.
        auto make = [&](PhysicsObjectId id, const Side& s, Vec3 at) {
            EXPECT_TRUE(w.AddObject(id, At(at)));
            ColliderId col = w.AddCollider(id, ColliderDef::Sphere({}, 1, s.trigger));
            if (s.body != BodyKind::None) {
                RigidBodyDef rb = s.body == BodyKind::Kinematic ? RigidBodyDef::Kinematic()
                                                                : RigidBodyDef::Dynamic({}, false);
                EXPECT_TRUE(w.AddRigidBody(id, rb));
            }
            return ColliderRef{id, col};
        };
        // Two spheres of radius 1 with centres 0.5 apart overlap deeply, so an empty result can
        // only come from the pairing rule and not from the shapes. The lower id is passed first to
        // MakeEvent even in rows where the second side is the trigger.
        ColliderRef a = make(1, c.first, {0, 0, 0});
        ColliderRef b = make(2, c.second, {0.5f, 0, 0});
        ASSERT_TRUE(w.Step(kFixedDt));
        std::vector<TriggerEvent> expected;
        if (c.pairs) expected.push_back(MakeEvent(Phase::Enter, a, b));
        EXPECT_EQ(w.TakeTriggerEvents(), expected);
    }
}

TEST_F(TriggerEventsTest, CollidersOfOneObjectNeverPairWithEachOther) {
    PhysicsObjectId id = 7;
    ASSERT_TRUE(world.AddObject(id));
    // The three shapes share a centre, two of them are triggers and the object has a kinematic
    // body, so everything a pair needs is there except a second object.
    world.AddCollider(id, ColliderDef::Sphere({}, 1, true));
    world.AddCollider(id, ColliderDef::Box({}, {1, 1, 1}));
    world.AddCollider(id, ColliderDef::Capsule({}, 0.5f, 2, true));
    ASSERT_TRUE(world.AddRigidBody(id, RigidBodyDef::Kinematic()));
    EXPECT_TRUE(StepEvents().empty());
    // An empty event list alone would not show whether the world tracks such a pair silently, so
    // the overlap count is checked too.
    EXPECT_EQ(world.triggerOverlapCount(), 0u);
}

// Each way of taking one side away: the Exit is in the buffer before the next step runs, and
// the step after it reports nothing more.
TEST_F(TriggerEventsTest, DisablingOrRemovingEitherSideEndsThePairAtOnce) {
    struct Action {
        const char* name;
        std::function<void(PhysicsWorld&, ColliderRef trigger, ColliderRef body)> run;
    };
    const std::vector<Action> actions = {
        {"disable the body's collider",
         [](PhysicsWorld& w, ColliderRef, ColliderRef b) { w.SetColliderEnabled(b.collider, false); }},
        {"disable the trigger",
         [](PhysicsWorld& w, ColliderRef t, ColliderRef) { w.SetColliderEnabled(t.collider, false); }},
        {"disable through SetCollider",
         [](PhysicsWorld& w, ColliderRef t, ColliderRef) {
             // Copies the current definition and changes one field, so shape and trigger flag stay
             // the same and the Exit can only come from the disabling.
             ColliderDef d = *w.GetCollider(t.collider);
             d.enabled = false;
             w.SetCollider(t.collider, d);
         }},
        {"remove the body's collider",
         [](PhysicsWorld& w, ColliderRef, ColliderRef b) { w.RemoveCollider(b.collider); }},
        {"remove the body's object",
         [](PhysicsWorld& w, ColliderRef, ColliderRef b) { w.RemoveObject(b.object); }},
        {"remove the trigger's object",
         [](PhysicsWorld& w, ColliderRef t, ColliderRef) { w.RemoveObject(t.object); }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        PhysicsWorld w;
        ASSERT_TRUE(w.AddObject(1));
        ColliderRef trigger{1, w.AddCollider(1, ColliderDef::Box({}, {2, 2, 2}, true))};
        ASSERT_TRUE(w.AddObject(2, At({0.5f, 0, 0})));
        ColliderRef body{2, w.AddCollider(2, ColliderDef::Sphere({}, 0.5f))};
        ASSERT_TRUE(w.AddRigidBody(2, RigidBodyDef::Kinematic()));
        ASSERT_TRUE(w.Step(kFixedDt));
        // The Enter has to be taken out here. Left in the buffer, it would come back in front of
        // the Exit below and break the comparison.
        ASSERT_EQ(w.TakeTriggerEvents().size(), 1u);

        a.run(w, trigger, body);
        // No step has run since the action, so the Exit must have been written by the call itself.
        // The refs are plain ids and can still be compared after their object or collider is gone.
        EXPECT_EQ(w.TakeTriggerEvents(), std::vector{MakeEvent(Phase::Exit, trigger, body)});
        EXPECT_EQ(w.triggerOverlapCount(), 0u);
        ASSERT_TRUE(w.Step(kFixedDt));
        EXPECT_TRUE(w.TakeTriggerEvents().empty());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TriggerEventsTest, ReenablingAColliderStillInsideEntersAgainAtTheNextStep) {
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef body = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);
    ASSERT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Enter, trigger, body)});
    // Disabling writes an Exit straight away and enabling again does not take it back. The next
    // step then finds the overlap as a new one and adds its Enter behind the Exit that was
    // waiting, which is why one read returns both in that order.
    world.SetColliderEnabled(body.collider, false);
    world.SetColliderEnabled(body.collider, true);
    EXPECT_EQ(StepEvents(),
              (std::vector{MakeEvent(Phase::Exit, trigger, body), MakeEvent(Phase::Enter, trigger, body)}));
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Stay, trigger, body)});
}

TEST_F(TriggerEventsTest, RemovingOneColliderOfAnObjectEndsOnlyItsOwnPairs) {
    ColliderRef left = Make({-2, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef right = Make({2, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef body = Make({0, 0, 0}, ColliderDef::Sphere({-2, 0, 0}, 0.5f), BodyKind::Kinematic);
    // Added straight to the existing object, because Make would create a new one. The object sits
    // at the origin with its spheres offset to -2 and 2, so each lies in its own trigger and the
    // two pairs share nothing but the object and its body.
    ColliderRef second{body.object, world.AddCollider(body.object, ColliderDef::Sphere({2, 0, 0}, 0.5f))};
    ASSERT_EQ(StepEvents().size(), 2u);

    ASSERT_TRUE(world.RemoveCollider(second.collider));
    EXPECT_EQ(world.TakeTriggerEvents(), std::vector{MakeEvent(Phase::Exit, right, second)});
    // The other collider's pair goes on as Stay: a removal that ended the whole object's pairs
    // would give an Exit here, or a second Enter.
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Stay, left, body)});
}

TEST_F(TriggerEventsTest, AStepReportsExitsThenEntersThenStaysEachInPairOrder) {
    ColliderRef t1 = Make({0, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef t2 = Make({10, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef b1 = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);
    ColliderRef b2 = Make({10, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);
    ColliderRef b3 = Make({20, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);
    EXPECT_EQ(StepEvents(), (std::vector{MakeEvent(Phase::Enter, t1, b1), MakeEvent(Phase::Enter, t2, b2)}));

    // In a single step b1 leaves t1 for t2, b3 arrives in t1 and b2 stays where it is, which gives
    // all three phases at once. Within the enters, (t1, b3) comes before (t2, b1) although b1 was
    // made before b3: pairs are ordered by trigger first and by the other collider second.
    MoveTo(b1.object, {10, 0, 0});
    MoveTo(b3.object, {0, 0, 0});
    EXPECT_EQ(StepEvents(), (std::vector{MakeEvent(Phase::Exit, t1, b1), MakeEvent(Phase::Enter, t1, b3),
                                         MakeEvent(Phase::Enter, t2, b1), MakeEvent(Phase::Stay, t2, b2)}));
}

TEST_F(TriggerEventsTest, ReshapingOrRescalingAnOverlappingColliderKeepsThePairStaying) {
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Sphere({}, 1, true));
    ColliderRef body = Make({1.8f, 0, 0}, ColliderDef::Sphere({}, 1), BodyKind::Kinematic);
    ASSERT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Enter, trigger, body)});

    // The centres stay 1.8 apart while the sum of the radii changes: 1 + 1 = 2 at first, 1.5 + 1 =
    // 2.5 here, 1.5 + 0.5 = 2 after the body is scaled by half, then 1.2 + 0.5 = 1.7, which is the
    // first sum too short to reach. Replacing a shape must not end the pair and start it again.
    ASSERT_TRUE(world.SetCollider(trigger.collider, ColliderDef::Sphere({}, 1.5f, true)));
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Stay, trigger, body)});
    ASSERT_TRUE(world.SetPose(body.object, At({1.8f, 0, 0}, {}, {0.5f, 0.5f, 0.5f})));
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Stay, trigger, body)});
    ASSERT_TRUE(world.SetCollider(trigger.collider, ColliderDef::Sphere({}, 1.2f, true)));
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Exit, trigger, body)});
}

TEST_F(TriggerEventsTest, ChangingTheRuleOfAPairIsSeenByTheNextStep) {
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Sphere({}, 1, true));
    ColliderRef body = Make({0, 0, 0}, ColliderDef::Sphere({}, 1), BodyKind::Kinematic);
    ASSERT_EQ(StepEvents().size(), 1u);

    ASSERT_TRUE(world.RemoveRigidBody(body.object));  // two static colliders now
    // Unlike disabling or removing a collider, losing the body writes nothing at once; the pair
    // ends when the next step applies the rule again.
    EXPECT_TRUE(world.TakeTriggerEvents().empty());
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Exit, trigger, body)});

    ASSERT_TRUE(world.AddRigidBody(body.object, RigidBodyDef::Kinematic()));
    // Nothing has moved, so this Enter comes from the rule alone.
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Enter, trigger, body)});
    ColliderDef solid = ColliderDef::Sphere({}, 1, false);
    ASSERT_TRUE(world.SetCollider(trigger.collider, solid));  // no trigger left in the pair
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Exit, trigger, body)});
}

// A pair left alone for a while, near enough for the broadphase but apart (a sphere off a box's
// corner), then brought together and apart again by each way of changing a side, answers as an
// exact test would at every step: no answer is carried over from the steps before.
struct PairChange {
    const char* name;
    // Called with touch true to bring the pair together and with false to part it again. The
    // change must leave any step to the test, which counts the events of each one.
    std::function<void(PhysicsWorld&, ColliderRef trigger, ColliderRef body, bool touch)> apply;
};

class UntouchedPairs : public TriggerEventsTest, public ::testing::WithParamInterface<PairChange> {};

TEST_P(UntouchedPairs, AnswerAsAFreshTestWouldAfterAnyChangeOfEitherSide) {
    // The box corner is at (1, 1) and the sphere's centre at (1.8, 1.8), so they are 0.8 *
    // sqrt(2), about 1.13, apart against a radius of 1. Their axis-aligned bounds do overlap, as
    // the sphere starts at 0.8 on both axes. The broadphase can therefore offer the pair while the
    // exact test turns it down.
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
    ColliderRef body = Make({1.8f, 1.8f, 0}, ColliderDef::Sphere({}, 1), BodyKind::Kinematic);
    // Several idle steps give a world that remembers answers for unchanged pairs the chance to do
    // so before something changes.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(StepEvents(), std::vector<TriggerEvent>{}) << "apart at first";
    GetParam().apply(world, trigger, body, true);
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Enter, trigger, body)});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Stay, trigger, body)});
    GetParam().apply(world, trigger, body, false);
    EXPECT_EQ(StepEvents(), std::vector{MakeEvent(Phase::Exit, trigger, body)});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepEvents(), std::vector<TriggerEvent>{});
    EXPECT_TRUE(errors.empty());
}

// Each way brings the gap to the sphere's centre below its radius. Moving the body to 1.6 leaves
// 0.6 * sqrt(2), about 0.85; scaling the box by 1.3 or shifting its centre by 0.3 puts the corner
// at 1.3 and leaves about 0.71; a radius of 1.2 exceeds the 1.13 that is there already. The names
// become parts of the gtest test names, so they may hold only letters, digits and underscores and
// must differ.
INSTANTIATE_TEST_SUITE_P(
    Ways, UntouchedPairs,
    ::testing::Values(
        PairChange{"BodyMoved",
                   [](PhysicsWorld& w, ColliderRef, ColliderRef b, bool touch) {
                       float at = touch ? 1.6f : 1.8f;
                       ASSERT_TRUE(w.SetPose(b.object, {{at, at, 0}, {}, Vec3::One()}));
                   }},
        PairChange{"TriggerTurned",  // an eighth of a turn about y brings an edge out; a quarter
                                     // turn leaves the box as it was
                   [](PhysicsWorld& w, ColliderRef t, ColliderRef, bool touch) {
                       // At 45 degrees an upright edge comes to x = 1.414, so the sphere's centre
                       // is 0.386 away in x and 0.8 in y, about 0.89 in all and less than its
                       // radius of 1.
                       Quat q = Quat::Euler(0, touch ? 45.0f : 90.0f, 0);
                       ASSERT_TRUE(w.SetPose(t.object, {{0, 0, 0}, q, Vec3::One()}));
                   }},
        PairChange{"TriggerScaled",
                   [](PhysicsWorld& w, ColliderRef t, ColliderRef, bool touch) {
                       ASSERT_TRUE(w.SetPose(t.object, {{0, 0, 0}, {}, Vec3::One() * (touch ? 1.3f : 1.0f)}));
                   }},
        PairChange{"BodyReshaped",
                   [](PhysicsWorld& w, ColliderRef, ColliderRef b, bool touch) {
                       ASSERT_TRUE(w.SetCollider(b.collider, ColliderDef::Sphere({}, touch ? 1.2f : 1.0f)));
                   }},
        PairChange{"TriggerOffCentre",
                   [](PhysicsWorld& w, ColliderRef t, ColliderRef, bool touch) {
                       Vec3 centre = touch ? Vec3{0.3f, 0.3f, 0} : Vec3{};
                       ASSERT_TRUE(w.SetCollider(t.collider, ColliderDef::Box(centre, {2, 2, 2}, true)));
                   }}),
    [](const ::testing::TestParamInfo<PairChange>& info) { return std::string(info.param.name); });

TEST_F(TriggerEventsTest, ADynamicBodysTriggerFollowsItsFlight) {
    ColliderRef zone = Make({3, 0, 0}, ColliderDef::Box({}, {1, 1, 1}, true));
    // Both sides are triggers and the zone has no body, so it is the item's dynamic body that lets
    // them pair.
    ColliderRef item = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.25f, true), BodyKind::Dynamic);
    ASSERT_TRUE(world.SetVelocity(item.object, {5, 0, 0}));
    // Stays at -1 if the event never comes. A repeated Enter or Exit would overwrite the step with
    // a later one, so the two final checks also catch a pair that flickers.
    int entered = -1, exited = -1;
    for (int step = 1; step <= 40; ++step) {
        for (const TriggerEvent& e : StepEvents()) {
            EXPECT_EQ(e, MakeEvent(e.phase, zone, item));
            if (e.phase == Phase::Enter) entered = step;
            if (e.phase == Phase::Exit) exited = step;
        }
    }
    // The item's surface reaches x = 2.5 once its centre passes 2.25 and leaves past 3.75:
    // at 0.1 per step that is steps 23 and 38.
    EXPECT_EQ(entered, 23);
    EXPECT_EQ(exited, 38);
}

TEST_F(TriggerEventsTest, EventsWaitInTheBufferUntilTaken) {
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Sphere({}, 1, true));
    ColliderRef body = Make({0, 0, 0}, ColliderDef::Sphere({}, 1), BodyKind::Kinematic);
    ASSERT_TRUE(world.Step(kFixedDt));
    // The second step must add its Stay behind the Enter that nobody has taken yet; a buffer
    // cleared at the start of a step would hold one event instead of two.
    ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_EQ(world.pendingTriggerEvents(), 2u);
    EXPECT_EQ(world.TakeTriggerEvents(),
              (std::vector{MakeEvent(Phase::Enter, trigger, body), MakeEvent(Phase::Stay, trigger, body)}));
    EXPECT_EQ(world.pendingTriggerEvents(), 0u);
}

}  // namespace
}  // namespace engine
