/*
 * Exercises navigation the way a game meets it, through scene objects, components and stepped
 * frames. The fixture resets the engine, lays out a floor and a wall, and bakes once, so agents
 * created in a test find a surface already there. Tests then write agent fields such as speed
 * directly, step frames, and read the result from the object's transform. A bake sees the
 * colliders as they stand at that moment, so moving one needs another BuildNavMesh() before
 * sampling shows it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"

namespace {

using namespace engine;

class NavComponents : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        // Centred at y -0.5 and 1 high, the floor has its top at y 0 and spans -10..10 in x and z.
        floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
        GameObject* wall = GameObject::Create("Wall");
        // With a depth of 1 around z 3, the wall's faces lie at z 2.5 and 3.5, and it crosses the
        // floor's full width.
        wall->transform().SetPosition({0, 1, 3});
        wall->AddComponent<BoxCollider>()->size = {20, 2, 1};
        wall->AddComponent<NavMeshObstacle>();
        surface = GameObject::Create("Surface")->AddComponent<NavMeshSurface>();
        // Comes last, since the floor and wall must exist before the bake can take them in. This
        // is bake number one for tests that count.
        surface->BuildNavMesh();
    }
    void TearDown() override { Engine::Get().Reset(); }
    NavMeshAgent* Agent(Vec3 at) {
        GameObject* o = GameObject::Create("Agent");
        // Set before the component is added, so the agent starts out here; tests ask isOnNavMesh()
        // without stepping a frame first.
        o->transform().SetPosition(at);
        return o->AddComponent<NavMeshAgent>();
    }
    NavMeshSurface* surface = nullptr;
};

TEST_F(NavComponents, SamplingFindsTheFloorAndNotTheWallOrBeyond) {
    NavMeshHit hit;
    // The 0.1 search range is kept short so a miss cannot snap to nearby floor: the wall's middle
    // is 0.5 from its faces, and x 15 is 5 past the floor's edge.
    EXPECT_TRUE(NavMesh::SamplePosition({1, 0, -2}, hit, 0.1f));
    EXPECT_NEAR(hit.position.y, 0, 0.1f);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 3}, hit, 0.1f)) << "inside the wall's footprint";
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 0}, hit, 0.1f)) << "beyond the floor";
}

TEST_F(NavComponents, AnAgentWalksToItsDestinationAndTheObjectFollows) {
    NavMeshAgent* a = Agent({-5, 0, -5});
    a->speed = 4;
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination({5, 0, -5}));
    float last = 1e9f;
    // 300 frames are 5 s, ample for 10 m at speed 4, which takes 2.5 s plus starting and braking.
    // The limit keeps a stuck agent from looping forever.
    for (int i = 0; i < 300 && (a->pathPending() || a->remainingDistance() > 0); ++i) {
        Frames(1);
        if (!a->pathPending()) {
            EXPECT_LE(a->remainingDistance(), last + 1e-3f);
            last = a->remainingDistance();
        }
    }
    EXPECT_FLOAT_EQ(a->remainingDistance(), 0);
    EXPECT_NEAR(a->transform().position().x, 5, 0.05f);
}

// The agent's settings reach the crowd only when they differ from what it last accepted; a
// changed one must still be walked by, and a refused one refused again every frame.
TEST_F(NavComponents, ChangedAgentSettingsAreWalkedByAndARefusedOneIsRefusedEveryFrame) {
    std::vector<std::string> errors;
    auto listener = Log::AddListener([&](const LogMessage& m) {
        if (m.type == LogType::Error) errors.push_back(m.text);
    });
    NavMeshAgent* a = Agent({-8, 0, -5});
    a->speed = 4;
    ASSERT_TRUE(a->SetDestination({8, 0, -5}));
    Frames(60);
    // Steps a frame itself, so each call also causes one more push of the settings.
    auto stepLength = [&] {
        float before = a->transform().position().x;
        Frames(1);
        return a->transform().position().x - before;
    };
    EXPECT_NEAR(stepLength(), 4.0f / 60, 1e-3f);
    a->speed = 1;
    Frames(60);
    EXPECT_NEAR(stepLength(), 1.0f / 60, 1e-3f);
    // Assigning the field reports nothing; the refusal shows up only as frames run. The count is
    // taken before stepLength(), whose extra frame adds a fourth error.
    a->speed = -1;
    Frames(3);
    EXPECT_EQ(errors.size(), 3u) << "refused at each frame's push";
    EXPECT_NEAR(stepLength(), 1.0f / 60, 1e-3f) << "the crowd keeps the speed it accepted";
    a->speed = 1;
    errors.clear();
    Frames(3);
    EXPECT_TRUE(errors.empty());
    a->speed = 4;
    // The goal is at x 8, so stopping 6 short leaves the agent at x 2, still ahead of where it has
    // got to by now.
    a->stoppingDistance = 6;
    Frames(300);
    EXPECT_NEAR(a->transform().position().x, 2, 0.05f) << "stops six short of the end";
    // The listener writes into the local vector by reference, so it has to be gone before that
    // vector is.
    Log::RemoveListener(listener);
}

// Walking straight, the agent meets the same velocity frame after frame and its turn is not
// worked out again; a rotation set from outside, or another turning speed, must still count.
TEST_F(NavComponents, AWalkingAgentTurnsFromWhereverItWasTurnedAtItsOwnSpeed) {
    NavMeshAgent* a = Agent({-8, 0, -5});
    a->speed = 2;
    a->angularSpeed = 120;
    ASSERT_TRUE(a->SetDestination({8, 0, -5}));
    Frames(90);
    Transform& t = a->transform();
    const Quat ahead = Quat::LookRotation({1, 0, 0});
    ASSERT_LT(Angle(t.rotation(), ahead), 0.01f) << "walking along +x";

    // Facing exactly backwards leaves 180 degrees to turn, so several frames' steps can be
    // measured before the agent faces ahead again.
    const Quat back = Quat::LookRotation({-1, 0, 0});
    t.SetRotation(back);
    Frames(1);
    EXPECT_NEAR(Angle(t.rotation(), back), 2.0f, 0.01f) << "120 degrees/s for one frame";
    Frames(1);
    EXPECT_NEAR(Angle(t.rotation(), back), 4.0f, 0.01f);

    a->angularSpeed = 60;
    Frames(1);
    EXPECT_NEAR(Angle(t.rotation(), back), 5.0f, 0.01f) << "then 60 degrees/s";
    // At 1/60 s this allows over 1600 degrees in a frame, far more than the 175 left, so the turn
    // must end on the heading and not spin past it.
    a->angularSpeed = 100000;
    Frames(1);
    EXPECT_LT(Angle(t.rotation(), ahead), 0.01f);
}

TEST_F(NavComponents, MoveSlidesAlongAWall) {
    NavMeshAgent* a = Agent({0, 0, 1.5f});
    Frames(1);
    // Unhindered this would end at z 2.5, on the wall's face. The transform is read straight
    // after, with no frame in between.
    a->Move({1, 0, 1});  // diagonally into the wall at z 2.5 - clearance
    Vec3 p = a->transform().position();
    EXPECT_NEAR(p.x, 1, 0.05f) << "the part along the wall is kept";
    EXPECT_LT(p.z, 2.5f - 0.3f) << "the part into the wall is not";
}

TEST_F(NavComponents, AnAgentOffTheSurfaceStandsStill) {
    NavMeshAgent* a = Agent({50, 0, 50});
    EXPECT_FALSE(a->isOnNavMesh());
    a->SetDestination({0, 0, 0});
    Frames(30);
    EXPECT_EQ(a->transform().position(), Vec3(50, 0, 50));
}

TEST_F(NavComponents, RebakingSeesAMovedObstacle) {
    GameObject* box = GameObject::Create("Crate");
    box->transform().SetPosition({-5, 0.5f, 0});
    // Having a collider is enough to block the surface; unlike the wall, the crate has no
    // NavMeshObstacle.
    box->AddComponent<BoxCollider>();
    surface->BuildNavMesh();
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, hit, 0.1f));
    box->transform().SetPosition({5, 0.5f, 0});
    surface->BuildNavMesh();
    EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 0}, hit, 0.1f));
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 0}, hit, 0.1f));
    // One bake from SetUp() and two from this test.
    EXPECT_EQ(surface->bakeCount(), 3);
}

}  // namespace
