/*
 * Checks ray casts and overlap queries against a fixed row of colliders, and that refused calls
 * leave the world as it was. SetUp builds the row anew for each test, and the expected distances
 * follow from its faces, so moving or resizing a collider there shifts numbers in several tests.
 * No test advances the world: queries must see changes at once, and the only Step call here is one
 * that has to be refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace engine {
namespace {

class QueryTest : public PhysicsFixture {
protected:
    // Along +x from the origin: a trigger at 2..4 (layer 0), a box on layer 3 at 4..6, a sphere
    // on layer 0 at 9.5..10.5 and a disabled box at 1..1.5.
    void SetUp() override {
        // Comes first so that an error logged while the row is built is caught as well.
        PhysicsFixture::SetUp();
        trigger = Make({3, 0, 0}, ColliderDef::Box({}, {2, 2, 2}, true));
        ColliderDef onLayer3 = ColliderDef::Box({}, {2, 2, 2});
        onLayer3.layer = 3;
        box = Make({5, 0, 0}, onLayer3);
        sphere = Make({10, 0, 0}, ColliderDef::Sphere({}, 0.5f));
        // Being nearest to the origin, this box would be the first hit of a ray along +x if a
        // query overlooked the enabled flag.
        ColliderDef off = ColliderDef::Box({}, {0.5f, 2, 2});
        off.enabled = false;
        disabled = Make({1.25f, 0, 0}, off);
    }

    ColliderRef trigger, box, sphere, disabled;
};

TEST_F(QueryTest, ARayHitsTheNearestColliderWithItsPointNormalAndDistance) {
    // The direction has length 2, yet the distance must be 4, the box face at 5 - 1: distances are
    // in world units, not in multiples of the direction. The trigger at 2..4 is passed over by
    // default.
    std::optional<RaycastHit> hit = world.Raycast({0, 0.5f, 0}, {2, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
    EXPECT_NEAR(hit->distance, 4, 1e-3f);
    EXPECT_NEAR(hit->point.x, 4, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-5f);
    EXPECT_NEAR(hit->normal.x, -1, 1e-3f);
    EXPECT_NEAR(hit->normal.Length(), 1, 1e-4f);

    // Straight down from y = 5 onto the sphere's top at y = 0.5, hence 4.5.
    hit = world.Raycast({10, 5, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, sphere);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3f);
}

TEST_F(QueryTest, RaysHonourTheLayerMaskTheMaxDistanceAndTheTriggerFlag) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        float maxDistance;
        QueryTriggers triggers;
        // Empty when the ray should miss; distance is then not compared.
        std::optional<ColliderRef> expected;
        float distance;
    };
    const std::uint32_t notLayer3 = ~(1u << 3);
    const std::vector<Case> cases = {
        {"all layers, triggers ignored", kAllLayers, 100, QueryTriggers::Ignore, box, 4},
        {"layer 3 masked out", notLayer3, 100, QueryTriggers::Ignore, sphere, 9.5f},
        {"only layer 3", 1u << 3, 100, QueryTriggers::Ignore, box, 4},
        {"no layers", 0, 100, QueryTriggers::Ignore, std::nullopt, 0},
        {"stops short of the box", kAllLayers, 3.9f, QueryTriggers::Ignore, std::nullopt, 0},
        {"reaches just the box", kAllLayers, 4.1f, QueryTriggers::Ignore, box, 4},
        {"stops short of the sphere", notLayer3, 9.4f, QueryTriggers::Ignore, std::nullopt, 0},
        {"triggers asked for", kAllLayers, 100, QueryTriggers::Hit, trigger, 2},
        {"endless ray", notLayer3, kMaxFloat, QueryTriggers::Ignore, sphere, 9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RaycastHit> hit =
            world.Raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
        // Must stop the test on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->collider, *c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
    // An empty mask and an endless ray are valid arguments and must not log an error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(QueryTest, ARayStartingInsideAColliderPassesOutThroughIt) {
    // Stands beyond the sphere, so that the ray leaving the sphere along +x has something to hit
    // too.
    Make({20, 0, 0}, ColliderDef::Capsule({}, 1, 4));
    // From inside the box, the sphere and the capsule, towards the next collider along x.
    const std::vector<std::pair<Vec3, Vec3>> rays = {
        {{5, 0, 0}, {1, 0, 0}}, {{10.2f, 0, 0}, {1, 0, 0}}, {{20, 0.2f, 0}, {-1, 0, 0}}};
    for (auto [origin, direction] : rays) {
        std::optional<RaycastHit> hit = world.Raycast(origin, direction, 100);
        ASSERT_TRUE(hit) << "from x = " << origin.x;
        // A ray that hit the collider it starts in would report a distance near 0.
        EXPECT_GT(hit->distance, 0.01f) << "from x = " << origin.x;
        // A tiny sphere at the ray's origin finds the collider it starts in, and the hit must
        // belong to another object. From x = 5 that is the sphere, 4.5 away. Taking element 0
        // relies on each origin lying inside a solid collider.
        EXPECT_NE(hit->collider.object, world.OverlapSphere(origin, 0.001f)[0].object)
            << "from x = " << origin.x;
    }
}

TEST_F(QueryTest, QueriesSeeAMovedOrReenabledColliderWithoutAStep) {
    ASSERT_TRUE(world.SetColliderEnabled(disabled.collider, true));
    std::optional<RaycastHit> hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, disabled);
    EXPECT_NEAR(hit->distance, 1, 1e-3f);

    // The sphere now spans 0.1..1.1 and so comes before the enabled box, whose face is at x = 1.
    MoveTo(sphere.object, {0.6f, 0, 0});
    hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, sphere);
    EXPECT_NEAR(hit->distance, 0.1f, 1e-3f);

    // With both nearer solids gone, the ray must reach the box again.
    ASSERT_TRUE(world.RemoveObject(disabled.object));
    ASSERT_TRUE(world.RemoveObject(sphere.object));
    EXPECT_EQ(world.Raycast({0, 0, 0}, {1, 0, 0}, 100)->collider, box);
}

TEST_F(QueryTest, OverlapQueriesListTouchedCollidersByMaskAndTriggerFlag) {
    using Refs = std::vector<ColliderRef>;
    // The query spans 1.8..4.2 along x, past the box face at 4 but clear of the disabled box,
    // which ends at 1.5.
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 1.2f), Refs{box});
    // The vectors are compared element by element, so the order of the refs counts as well.
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 1.2f, kAllLayers, QueryTriggers::Hit), (Refs{trigger, box}));
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 1.2f, ~(1u << 3)), Refs{});
    // Reaches only x = 3.9, short of the box.
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 0.9f), Refs{});
    // The second argument holds half extents: 7.5 ± 2.2 spans 5.3..9.7 and touches both
    // neighbours, while ± 1.2 below spans 6.3..8.7 and fits in the gap between 6 and 9.5.
    EXPECT_EQ(world.OverlapBox({7.5f, 0, 0}, {2.2f, 0.5f, 0.5f}), (Refs{box, sphere}));
    EXPECT_EQ(world.OverlapBox({7.5f, 0, 0}, {1.2f, 0.5f, 0.5f}), Refs{});
    // A box turned 45 degrees about y reaches sqrt(2) along x.
    EXPECT_EQ(world.OverlapBox({8.3f, 0, 0}, {1, 1, 1}, Quat::AngleAxis(45, Vec3::Up())), Refs{sphere});
    EXPECT_TRUE(errors.empty());
}

TEST_F(QueryTest, BadArgumentsAreRefusedWithAnErrorNamingTheCallAndChangeNothing) {
    struct Case {
        const char* call;
        std::function<bool(PhysicsWorld&)> attempt;  // true when refused
    };
    const float nan = std::nanf("");
    // Each lambda turns its call's own failure value, be it false, kNoCollider or an empty
    // optional, into true.
    const std::vector<Case> cases = {
        {"AddObject", [&](PhysicsWorld& w) { return !w.AddObject(sphere.object); }},
        {"AddObject",
         [&](PhysicsWorld& w) {
             // Id 77 is not in use, so only the NaN position can be the reason for refusal.
             return !w.AddObject(77, {{nan, 0, 0}, {}, Vec3::One()});
         }},
        {"SetPose",
         [&](PhysicsWorld& w) {
             return !w.SetPose(box.object, {{0, 0, 0}, {0, 0, 0, 0}, Vec3::One()});
         }},
        {"SetPose", [&](PhysicsWorld& w) { return !w.SetPose(12345, {}); }},
        {"AddCollider",
         [&](PhysicsWorld& w) {
             return w.AddCollider(box.object, ColliderDef::Sphere({}, -1)) == kNoCollider;
         }},
        {"AddCollider",
         [&](PhysicsWorld& w) {
             return w.AddCollider(box.object, ColliderDef::Box({}, {1, 0, 1})) == kNoCollider;
         }},
        {"AddCollider",
         [&](PhysicsWorld& w) {
             ColliderDef d;
             // Layers are bits of a 32-bit mask, so 31 is the last valid one.
             d.layer = 32;
             return w.AddCollider(box.object, d) == kNoCollider;
         }},
        {"SetCollider",
         [&](PhysicsWorld& w) { return !w.SetCollider(box.collider, ColliderDef::Capsule({}, 0.5f, -1)); }},
        {"RemoveCollider", [&](PhysicsWorld& w) { return !w.RemoveCollider(9999); }},
        {"AddRigidBody",
         [&](PhysicsWorld& w) { return !w.AddRigidBody(box.object, RigidBodyDef::Dynamic({}, true, 0)); }},
        {"SetVelocity",
         [&](PhysicsWorld& w) {
             // The box was made without a rigid body, so it has no velocity to set.
             return !w.SetVelocity(box.object, {1, 0, 0});
         }},
        {"Step", [&](PhysicsWorld& w) { return !w.Step(0); }},
        {"Raycast",
         [&](PhysicsWorld& w) {
             return !w.Raycast({}, {0, 0, 0}, 10);
         }},
    };
    // These errors are expected, so they are kept off stderr; the listener must still receive
    // them.
    Log::SetStderrEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Cleared for each case, so that the count below covers this call alone.
        errors.clear();
        std::size_t objects = world.objectCount(), colliders = world.colliderCount();
        EXPECT_TRUE(c.attempt(world));
        ASSERT_EQ(errors.size(), 1u);
        // The colon ends the name, so a message from SetColliderEnabled would not pass for one
        // from SetCollider.
        EXPECT_NE(errors[0].find(std::string("PhysicsWorld::") + c.call + ":"), std::string::npos)
            << errors[0];
        EXPECT_EQ(world.objectCount(), objects);
        EXPECT_EQ(world.colliderCount(), colliders);
        // Several refused calls target the box, so its definition must still equal the one given
        // in SetUp, layer included.
        EXPECT_EQ(*world.GetCollider(box.collider), [] {
            ColliderDef d = ColliderDef::Box({}, {2, 2, 2});
            d.layer = 3;
            return d;
        }());
    }
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace engine
