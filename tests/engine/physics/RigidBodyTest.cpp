#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PhysicsTestSupport.h"

namespace engine {
namespace {

class RigidBodyTest : public PhysicsFixture {
protected:
    PhysicsObjectId Floor(float top) {
        ColliderRef floor = Make({0, top - 0.5f, 0}, ColliderDef::Box({}, {40, 1, 40}));
        return floor.object;
    }

    PhysicsObjectId Ball(Vec3 at, float radius, Vec3 velocity) {
        PhysicsObjectId id = 1000 + static_cast<PhysicsObjectId>(world.objectCount());
        EXPECT_TRUE(world.AddObject(id, {at, {}, Vec3::One()}));
        EXPECT_NE(world.AddCollider(id, ColliderDef::Sphere({}, radius)), kNoCollider);
        EXPECT_TRUE(world.AddRigidBody(id, RigidBodyDef::Dynamic(velocity)));
        return id;
    }

    Vec3 Position(PhysicsObjectId id) { return world.GetPose(id)->position; }
};

// The launch of a cash item: an arc through an apex 4 units above the target, under doubled
// gravity. The fixed step's integration lands it a little early, never more than a step off.
TEST_F(RigidBodyTest, ALaunchedBodyLandsWhereTheBallisticFormulaSaysAndRestsOnTheFloor) {
    const float g = -19.62f;
    world.SetGravity({0, g, 0});
    const Vec3 start{0, 1, 0}, target{4, 0, 0};
    const float h = target.y + 4, dY = target.y - start.y;
    const float t = std::sqrt(-2 * h / g) + std::sqrt(2 * (dY - h) / g);
    const Vec3 velocity =
        Vec3{target.x - start.x, 0, target.z - start.z} / t + Vec3{0, std::sqrt(-2 * g * h), 0};
    ASSERT_NEAR(t, 1.3525f, 1e-3f);

    const float radius = 0.1f;
    Floor(target.y - radius);  // the ball's centre comes to rest on the target point
    PhysicsObjectId ball = Ball(start, radius, velocity);

    float landedAt = -1, time = 0;
    bool falling = false;
    Vec3 landing;
    for (int step = 0; step < 150 && landedAt < 0; ++step) {
        ASSERT_TRUE(world.Step(kFixedDt));
        time += kFixedDt;
        float vy = world.GetVelocity(ball)->y;
        falling = falling || vy < -5;
        if (falling && vy > -1) {  // the floor took the fall out of it
            landedAt = time;
            landing = Position(ball);
        }
    }
    ASSERT_GT(landedAt, 0) << "never landed";
    EXPECT_NEAR(landedAt, t, 2 * kFixedDt);
    EXPECT_NEAR(landing.x, target.x, velocity.x * kFixedDt * 2);
    EXPECT_NEAR(landing.y, target.y, 0.02f);
    EXPECT_NEAR(landing.z, target.z, 1e-4f);

    for (int step = 0; step < 50; ++step) ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_NEAR(Position(ball).y, target.y, 0.02f) << "fell through or bounced off the floor";
    EXPECT_TRUE(errors.empty());
}

TEST_F(RigidBodyTest, VelocityGainsWhateverGravityIsSetAtEachStep) {
    PhysicsObjectId ball = Ball({0, 100, 0}, 0.5f, {1, 0, 0});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_NEAR(world.GetVelocity(ball)->y, -9.81f * 10 * kFixedDt, 1e-4f);

    world.SetGravity({0, -19.62f, 0});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_NEAR(world.GetVelocity(ball)->y, (-9.81f - 19.62f) * 10 * kFixedDt, 1e-4f);

    ASSERT_TRUE(world.SetUseGravity(ball, false));
    Vec3 before = *world.GetVelocity(ball);
    Vec3 at = Position(ball);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.Step(kFixedDt));
    Vec3 after = *world.GetVelocity(ball);
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    EXPECT_NEAR(after.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Position(ball).y, at.y + before.y * 10 * kFixedDt, 1e-3f);
}

TEST_F(RigidBodyTest, AKinematicBodyStaysWhereTheCallerPutsItAndReportsItsMoveAsVelocity) {
    PhysicsObjectId id = Make({0, 5, 0}, ColliderDef::Capsule({}, 0.3f, 1.8f), BodyKind::Kinematic).object;
    ASSERT_TRUE(world.SetUseGravity(id, true));
    for (int i = 1; i <= 5; ++i) {
        MoveTo(id, {0.1f * static_cast<float>(i), 5, 0});
        ASSERT_TRUE(world.Step(kFixedDt));
        EXPECT_EQ(Position(id), (Vec3{0.1f * static_cast<float>(i), 5, 0}));
        EXPECT_TRUE(world.movedObjects().empty());
    }
    Vec3 v = *world.GetVelocity(id);
    EXPECT_NEAR(v.x, 5.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
}

// A kinematic body's velocity is that of its last step's move: none while it stands, and every
// way of setting it going again shows at the next step.
TEST_F(RigidBodyTest, AKinematicBodyAtRestReportsEachLaterMoveInFull) {
    PhysicsObjectId id = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic).object;
    auto speedAfterStep = [&] {
        EXPECT_TRUE(world.Step(kFixedDt));
        return world.GetVelocity(id)->x;
    };
    MoveTo(id, {0.1f, 0, 0});
    EXPECT_NEAR(speedAfterStep(), 5.0f, 1e-3f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(speedAfterStep(), 0.0f) << "standing still";
    MoveTo(id, {0.3f, 0, 0});
    EXPECT_NEAR(speedAfterStep(), 10.0f, 1e-3f);
    EXPECT_EQ(speedAfterStep(), 0.0f);
    EXPECT_EQ(speedAfterStep(), 0.0f);
    // Moved away and back within one step: no move at all.
    MoveTo(id, {5, 0, 0});
    MoveTo(id, {0.3f, 0, 0});
    EXPECT_EQ(speedAfterStep(), 0.0f);
    // Made dynamic, flung, and kinematic again where it flew to: still, then moved once more.
    ASSERT_TRUE(world.SetKinematic(id, false));
    ASSERT_TRUE(world.SetVelocity(id, {3, 0, 0}));
    ASSERT_TRUE(world.Step(kFixedDt));
    ASSERT_TRUE(world.SetKinematic(id, true));
    Vec3 stopped = *world.GetVelocity(id);
    EXPECT_EQ(stopped, Vec3{}) << "turning a body kinematic stops it";
    EXPECT_EQ(speedAfterStep(), 0.0f);
    MoveTo(id, {Position(id).x + 0.04f, 0, 0});
    EXPECT_NEAR(speedAfterStep(), 2.0f, 1e-3f);
}

// A kinematic body with only triggers stays out of the dynamics world, and its velocity is
// worked out apart from Bullet's: the same moves must give the same velocities, bit for bit, as
// a body with a solid collider, with and without dynamic bodies stepping, turning or not.
TEST_F(RigidBodyTest, AKinematicBodyWithOnlyTriggersReportsTheSameVelocityAsASolidOne) {
    ColliderRef solid = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.5f), BodyKind::Kinematic);
    ColliderRef trigger = Make({0, 0, 0}, ColliderDef::Sphere({}, 0.5f, true), BodyKind::Kinematic);
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        if (i == 20) Ball({0, 50, 50}, 0.5f, {});  // from here the dynamics world steps too
        float f = static_cast<float>(i);
        Vec3 offset{std::sin(f * 0.7f) * 0.13f, i % 7 == 0 ? 0.0f : 0.05f * f, std::cos(f) * 0.021f};
        Quat turn = Quat::Euler({0, 17.0f * f, i % 3 == 0 ? 5.0f : 0.0f});
        for (ColliderRef r : {solid, trigger}) {
            PhysicsPose pose = *world.GetPose(r.object);
            if (i % 5 != 0) pose.position = Vec3{3, 0, -2} + offset;
            pose.rotation = turn;
            ASSERT_TRUE(world.SetPose(r.object, pose));
        }
        ASSERT_TRUE(world.Step(kFixedDt));
        Vec3 a = *world.GetVelocity(solid.object), b = *world.GetVelocity(trigger.object);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(Vec3)), 0)
            << a.x << " " << a.y << " " << a.z << " vs " << b.x << " " << b.y << " " << b.z;
    }
}

TEST_F(RigidBodyTest, TurningABodyKinematicStopsItWhereItIsAndTurningItBackLetsItFly) {
    PhysicsObjectId ball = Ball({0, 10, 0}, 0.5f, {2, 0, 0});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.Step(kFixedDt));
    ASSERT_EQ(std::vector<PhysicsObjectId>(world.movedObjects().begin(), world.movedObjects().end()),
              std::vector{ball});

    ASSERT_TRUE(world.SetKinematic(ball, true));
    EXPECT_EQ(*world.GetVelocity(ball), Vec3{});
    Vec3 stopped = Position(ball);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_EQ(Position(ball), stopped);
    EXPECT_EQ(*world.GetVelocity(ball), Vec3{});

    ASSERT_TRUE(world.SetKinematic(ball, false));
    ASSERT_TRUE(world.SetVelocity(ball, {0, 5, 0}));
    ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_NEAR(Position(ball).y, stopped.y + (5 - 9.81f * kFixedDt) * kFixedDt, 1e-4f);
    EXPECT_NEAR(Position(ball).x, stopped.x, 1e-5f);
}

TEST_F(RigidBodyTest, AMovingKinematicBodyPushesADynamicOneAside) {
    Floor(0);
    PhysicsObjectId ball = Ball({0, 0.5f, 0}, 0.5f, {});
    PhysicsObjectId pusher = Make({-2, 0.5f, 0}, ColliderDef::Box({}, {1, 1, 1}), BodyKind::Kinematic).object;
    for (int i = 1; i <= 50; ++i) {
        MoveTo(pusher, {-2 + 0.05f * static_cast<float>(i), 0.5f, 0});
        ASSERT_TRUE(world.Step(kFixedDt));
    }
    // The pusher's face ends at x = 1; the ball's centre must be at least a radius beyond it.
    EXPECT_GT(Position(ball).x, 1.4f);
}

// A kinematic body with only a trigger touches nothing in the dynamics world and is kept out of
// it; its velocity must still follow its moves while dynamic bodies fly, and once it has a solid
// collider it pushes them as any kinematic body does.
TEST_F(RigidBodyTest, AKinematicBodyWithOnlyATriggerKeepsItsVelocityAndPushesOnceMadeSolid) {
    Floor(0);
    PhysicsObjectId ball = Ball({0, 0.5f, 0}, 0.5f, {});
    ColliderRef pusher = Make({-2, 0.5f, 0}, ColliderDef::Box({}, {1, 1, 1}, true), BodyKind::Kinematic);
    float x = -2;
    auto push = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            x += 0.05f;
            MoveTo(pusher.object, {x, 0.5f, 0});
            ASSERT_TRUE(world.Step(kFixedDt));
        }
    };
    push(50);
    EXPECT_NEAR(world.GetVelocity(pusher.object)->x, 2.5f, 1e-3f);
    EXPECT_NEAR(Position(ball).x, 0, 1e-3f) << "a trigger passes through";
    MoveTo(pusher.object, {x = -2, 0.5f, 0});
    ASSERT_TRUE(world.Step(kFixedDt));
    ASSERT_TRUE(world.SetCollider(pusher.collider, ColliderDef::Box({}, {1, 1, 1})));
    push(50);
    EXPECT_NEAR(world.GetVelocity(pusher.object)->x, 2.5f, 1e-3f);
    EXPECT_GT(Position(ball).x, 1.4f);
}

TEST_F(RigidBodyTest, ATeleportedDynamicBodyContinuesFromItsNewPlace) {
    PhysicsObjectId ball = Ball({0, 0, 0}, 0.5f, {1, 0, 0});
    ASSERT_TRUE(world.SetUseGravity(ball, false));
    ASSERT_TRUE(world.Step(kFixedDt));
    MoveTo(ball, {10, 0, 0});
    ASSERT_TRUE(world.Step(kFixedDt));
    EXPECT_NEAR(Position(ball).x, 10 + kFixedDt, 1e-5f);
}

// Same calls, same results to the bit: bodies bouncing on a floor among triggers.
TEST_F(RigidBodyTest, TheSameSceneSteppedTwiceGivesBitIdenticalPosesAndEvents) {
    auto run = [] {
        PhysicsWorld w;
        w.SetGravity({0, -19.62f, 0});
        w.AddObject(1, {{0, -0.5f, 0}, {}, Vec3::One()});
        w.AddCollider(1, ColliderDef::Box({}, {40, 1, 40}));
        for (PhysicsObjectId z = 0; z < 5; ++z) {
            w.AddObject(10 + z, {{2, 0.5f, static_cast<float>(z)}, {}, Vec3::One()});
            w.AddCollider(10 + z, ColliderDef::Box({}, {1, 1, 1}, true));
        }
        for (PhysicsObjectId i = 0; i < 12; ++i) {
            float f = static_cast<float>(i);
            w.AddObject(
                100 + i,
                {{0.1f * f, 2 + 0.6f * f, 0.37f * f}, Quat::AngleAxis(13 * f, {1, 1, 0}), Vec3::One()});
            w.AddCollider(100 + i,
                          i % 2 ? ColliderDef::Box({}, {0.4f, 0.3f, 0.5f}) : ColliderDef::Sphere({}, 0.25f));
            w.AddRigidBody(100 + i, RigidBodyDef::Dynamic({2, 3, -0.5f * f}));
        }
        std::vector<float> trace;
        std::vector<TriggerEvent> events;
        for (int s = 0; s < 150; ++s) {
            w.Step(kFixedDt);
            for (PhysicsObjectId i = 0; i < 12; ++i) {
                PhysicsPose p = *w.GetPose(100 + i);
                trace.insert(trace.end(),
                             {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.w});
            }
            for (const TriggerEvent& e : w.TakeTriggerEvents()) events.push_back(e);
        }
        return std::pair{trace, events};
    };
    auto [trace1, events1] = run();
    auto [trace2, events2] = run();
    ASSERT_EQ(trace1.size(), trace2.size());
    EXPECT_EQ(std::memcmp(trace1.data(), trace2.data(), trace1.size() * sizeof(float)), 0);
    EXPECT_EQ(events1, events2);
    EXPECT_FALSE(events1.empty()) << "the scene should send bodies through the triggers";
}

}  // namespace
}  // namespace engine
