/*
 * Tests the crowd directly on a NavWorld, with no scene objects or engine frames. Sources are
 * added to the world and baked, agents are put on the result, and SetDestination() only leaves a
 * path pending until Update() plans and walks it. A rebake reaches the crowd's agents at once,
 * which several tests check before the next Update(). RemainingDistance() is infinite while a path
 * is pending and zero for an agent off the surface, so tests that wait for zero also check where
 * the agent ended up. The last test instead compares two Detour point-in-polygon tests on the
 * baked mesh.
 */
#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "NavTestSupport.h"

namespace engine {
namespace {

using navtest::Crate;
using navtest::DistanceToFootprint;
using navtest::Floor;
using navtest::LogCapture;

constexpr float kFrame = 1.0f / 60.0f;  // [Units: s]

// A 20 x 20 m floor (top at y = 0) with a wall on x -6..6, z 2..3.
class NavCrowdTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.AddSource(Floor({0, 0, 0}, 10, 10));
        // The extents are halves, so the wall leaves a 4 m gap to the floor's edge at either end,
        // and an agent behind it can get round.
        wall = world.AddSource(Crate(0, 2.5f, {6, 1, 0.5f}));
        ASSERT_TRUE(world.BakeAll());
    }
    // Steps frames until `done` holds or `seconds` have passed; calls `each` after every frame.
    float RunUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
        float t = 0;
        // The condition is checked before the first step, so one that already holds runs no frame
        // and returns 0. A condition that is also true before the walk begins therefore ends the
        // wait too early.
        while (t < seconds && !done()) {
            crowd.Update(kFrame);
            t += kFrame;
            if (each) each();
        }
        return t;
    }
    float Radius() const { return world.settings().agentRadius; }
    float MinClearance() const { return navtest::MinClearance(world.settings()); }

    NavWorld world;
    // Built on the world above and so declared after it; members are destroyed in reverse order,
    // which lets the crowd go first.
    NavCrowd crowd{world};
    NavSourceId wall;
};

TEST_F(NavCrowdTest, AgentWalksToItsDestinationAndRemainingDistanceFallsToZero) {
    NavAgentParams params;
    params.speed = 3.5f;
    NavAgentId agent = crowd.AddAgent({-5, 0, -5}, params);
    ASSERT_TRUE(crowd.IsOnNavMesh(agent));
    ASSERT_TRUE(crowd.SetDestination(agent, {5, 0, -5}));
    // Being accepted is not being planned: the search waits for an Update(), and the infinite
    // distance keeps a wait for zero from ending meanwhile.
    EXPECT_TRUE(crowd.PathPending(agent));
    EXPECT_TRUE(std::isinf(crowd.RemainingDistance(agent))) << "unknown while pending";

    crowd.Update(kFrame);
    EXPECT_FALSE(crowd.PathPending(agent));
    EXPECT_TRUE(crowd.HasPath(agent));
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::Complete);
    // The line along z -5 is clear of the wall, so the path is the straight 10 m from x -5 to 5.
    EXPECT_NEAR(crowd.RemainingDistance(agent), 10.0f, 0.1f);

    float last = crowd.RemainingDistance(agent);
    Vec3 lastPos = crowd.Position(agent);
    float fastest = 0;
    float t = RunUntil([&] { return crowd.RemainingDistance(agent) == 0; }, 10,
                       [&] {
                           float r = crowd.RemainingDistance(agent);
                           EXPECT_LE(r, last + 1e-4f) << "never walks away from the goal";
                           last = r;
                           // Worked out from the distance really covered in the frame, not from
                           // Velocity(), so a jump in position would show up as excess speed.
                           fastest = std::max(fastest, Distance(crowd.Position(agent), lastPos) / kFrame);
                           lastPos = crowd.Position(agent);
                       });
    EXPECT_EQ(crowd.RemainingDistance(agent), 0.0f);
    EXPECT_NEAR(Distance(crowd.Position(agent), {5, 0, -5}), 0, 0.05f);
    EXPECT_LE(fastest, params.speed + 1e-3f);
    // 10 m at 3.5 m/s takes about 2.86 s, so the walk has to last between that and 3.86 s.
    EXPECT_GT(t, 10.0f / params.speed) << "cannot be quicker than at top speed all the way";
    EXPECT_LT(t, 10.0f / params.speed + 1.0f) << "accelerating and braking cost well under a second";

    crowd.Update(kFrame);
    EXPECT_EQ(crowd.Velocity(agent), Vec3{});
    EXPECT_NEAR(Distance(crowd.Position(agent), {5, 0, -5}), 0, 0.05f) << "stays once arrived";
}

TEST_F(NavCrowdTest, AgentBehindAWallWalksAroundItKeepingClear) {
    NavAgentId agent = crowd.AddAgent({0, 0, 0});
    ASSERT_TRUE(crowd.SetDestination(agent, {0, 0, 5}));
    crowd.Update(kFrame);
    // The straight line is only 5 m. Going out to x 6 and back to x 0 costs at least 12 m, so
    // anything shorter would lead through the wall.
    EXPECT_GT(crowd.RemainingDistance(agent), 2 * 6.0f) << "round an end of the 12 m wall";
    float closest = 1e9f;
    RunUntil([&] { return crowd.RemainingDistance(agent) == 0; }, 20,
             [&] {
                 // Taken after every frame, since a corner cut for a moment would not show in the
                 // final position.
                 closest =
                     std::min(closest, DistanceToFootprint(crowd.Position(agent), *world.FindSource(wall)));
             });
    EXPECT_NEAR(Distance(crowd.Position(agent), {0, 0, 5}), 0, 0.05f);
    EXPECT_GE(closest, MinClearance());
}

TEST_F(NavCrowdTest, MovingDiagonallyIntoAWallKeepsTheMotionAlongIt) {
    NavAgentId agent = crowd.AddAgent({0, 0, 1.2f});
    ASSERT_TRUE(crowd.IsOnNavMesh(agent));
    // Half a metre right and half a metre into the wall, in joystick-sized frames.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(crowd.Move(agent, {0.02f, 0, 0.02f}));
    const Vec3 p = crowd.Position(agent);
    EXPECT_NEAR(p.x, 0.5f, 0.02f) << "the part along the wall is kept";
    EXPECT_LE(p.z, 2.0f - Radius() + 0.05f) << "the part into the wall is stopped at the margin";
    EXPECT_GT(p.z, 1.2f + 0.2f) << "it did get up to the wall";
    EXPECT_FALSE(crowd.HasPath(agent)) << "a direct move plans nothing";
}

TEST_F(NavCrowdTest, MoveKeepsThePathTheAgentFollows) {
    NavAgentId agent = crowd.AddAgent({-5, 0, -5});
    crowd.SetDestination(agent, {5, 0, -5});
    crowd.Update(kFrame);
    // Pushes the agent 2 m off its line, to about z -7, which is still on the floor. It has to
    // reach the goal from there without a new SetDestination().
    ASSERT_TRUE(crowd.Move(agent, {0, 0, -2}));
    EXPECT_TRUE(crowd.HasPath(agent));
    RunUntil([&] { return crowd.RemainingDistance(agent) == 0; }, 10);
    EXPECT_NEAR(Distance(crowd.Position(agent), {5, 0, -5}), 0, 0.05f);
}

TEST_F(NavCrowdTest, AgentOffTheSurfaceStandsStillAndWarnsOnce) {
    LogCapture log;
    const Vec3 outside{30, 0, 30};
    NavAgentId agent = crowd.AddAgent(outside);
    // The id is valid even though the agent has no surface under it; only moving and steering are
    // refused.
    ASSERT_TRUE(agent);
    EXPECT_FALSE(crowd.IsOnNavMesh(agent));
    EXPECT_FALSE(crowd.SetDestination(agent, {0, 0, 0}));
    EXPECT_FALSE(crowd.Move(agent, {1, 0, 0}));
    for (int i = 0; i < 30; ++i) crowd.Update(kFrame);
    EXPECT_EQ(crowd.Position(agent), outside);
    EXPECT_EQ(crowd.Velocity(agent), Vec3{});
    EXPECT_EQ(crowd.RemainingDistance(agent), 0.0f);
    // Adding, steering, moving and 30 updates all met the same missing surface, yet a single
    // warning covers them.
    EXPECT_EQ(log.warnings.size(), 1u);

    // Warping onto the floor is enough to make the agent usable again; it need not be removed and
    // added anew.
    ASSERT_TRUE(crowd.Warp(agent, {-3, 0, -3}));
    EXPECT_TRUE(crowd.IsOnNavMesh(agent));
    EXPECT_TRUE(crowd.Move(agent, {1, 0, 0}));
}

TEST_F(NavCrowdTest, AgentPlacedBeforeTheFirstBakeLandsWhenTheSurfaceAppears) {
    LogCapture log;
    // A world of its own, because the fixture's has already been baked and this test needs the
    // time before that.
    NavWorld fresh;
    NavCrowd crowdOnFresh(fresh);
    fresh.AddSource(Floor({0, 0, 0}, 5, 5));
    // Stored a metre above the floor, as characters are put back at scene start.
    NavAgentId agent = crowdOnFresh.AddAgent({1, 1, 1});
    EXPECT_FALSE(crowdOnFresh.IsOnNavMesh(agent));
    ASSERT_TRUE(fresh.Rebake());
    // Asked without an Update() in between: the bake itself puts waiting agents down, here from y
    // 1 to the floor, within about one cell height.
    EXPECT_TRUE(crowdOnFresh.IsOnNavMesh(agent));
    EXPECT_NEAR(crowdOnFresh.Position(agent).y, 0.0f, fresh.settings().cellHeight + 0.01f);
    EXPECT_TRUE(log.warnings.empty()) << "nothing is wrong before the first bake";
}

struct RebakeCase {
    const char* what;
    float startX;  // the crate's rebuilt tiles span x -6.4..6.4
};

TEST_F(NavCrowdTest, ObstacleRebakedOntoThePathIsWalkedAround) {
    // The crate added below covers x -1..1 and z -8..-2, right across the walk along z -5. A start
    // at -9.5 lies outside the rebuilt span and one at -4 inside it.
    const RebakeCase cases[] = {
        {"standing on an untouched tile, path crossing rebuilt ones", -9.5f},
        {"standing on a rebuilt tile", -4.0f},
    };
    for (const RebakeCase& c : cases) {
        // Each case needs a floor the crate has not yet been baked into, so world and crowd are
        // made afresh.
        NavWorld w;
        w.AddSource(Floor({0, 0, 0}, 10, 10));
        ASSERT_TRUE(w.BakeAll());
        NavCrowd group(w);
        NavAgentId agent = group.AddAgent({c.startX, 0, -5});
        ASSERT_TRUE(group.SetDestination(agent, {9, 0, -5}));
        // Ten frames are a sixth of a second, enough to be under way but under 1 m from the start,
        // so the agent is still on the tile its case describes.
        for (int i = 0; i < 10; ++i) group.Update(kFrame);
        ASSERT_LT(group.Position(agent).x, c.startX + 1) << c.what;

        NavSourceId block = w.AddSource(Crate(0, -5, {1, 0.5f, 3}));
        ASSERT_TRUE(w.Rebake());
        EXPECT_TRUE(group.IsOnNavMesh(agent)) << c.what;
        EXPECT_TRUE(group.PathPending(agent)) << c.what << ": the old path crossed rebuilt tiles";
        float closest = 1e9f, t = 0;
        // Just after the rebake the path is pending and its distance infinite, so the loop does
        // not mistake that for having arrived.
        for (; t < 20 && group.RemainingDistance(agent) != 0; t += kFrame) {
            group.Update(kFrame);
            closest = std::min(closest, DistanceToFootprint(group.Position(agent), *w.FindSource(block)));
        }
        EXPECT_NEAR(Distance(group.Position(agent), {9, 0, -5}), 0, 0.05f) << c.what;
        EXPECT_GE(closest, MinClearance()) << c.what;
    }
}

TEST_F(NavCrowdTest, AgentWhoseFloorIsRebakedAwayGoesOffTheSurfaceAndStandsStill) {
    LogCapture log;
    // Spans x 27..33, an island well apart from the main floor that ends at x 10. Removing it
    // leaves the agent nothing close by to stand on.
    NavSourceId side = world.AddSource(Floor({30, 0, 0}, 3, 3));
    ASSERT_TRUE(world.Rebake());
    NavAgentId agent = crowd.AddAgent({30, 0, 0});
    ASSERT_TRUE(crowd.IsOnNavMesh(agent));
    ASSERT_TRUE(crowd.SetDestination(agent, {31, 0, 1}));
    world.RemoveSource(side);
    ASSERT_TRUE(world.Rebake());
    // The loss shows right after the rebake, before any Update(), and takes the requested
    // destination's path with it.
    EXPECT_FALSE(crowd.IsOnNavMesh(agent));
    EXPECT_FALSE(crowd.HasPath(agent));
    const Vec3 at = crowd.Position(agent);
    for (int i = 0; i < 10; ++i) crowd.Update(kFrame);
    EXPECT_EQ(crowd.Position(agent), at);
    // The agent was on the surface when added, so the one warning belongs to losing it; the ten
    // updates afterwards add none.
    EXPECT_EQ(log.warnings.size(), 1u);
}

TEST_F(NavCrowdTest, StoppingDistanceEndsTheWalkThatFarFromTheGoal) {
    NavAgentParams params;
    params.stoppingDistance = 1.0f;
    NavAgentId agent = crowd.AddAgent({-5, 0, -5}, params);
    crowd.SetDestination(agent, {5, 0, -5});
    // Velocity is also zero before the first plan, so the next wait alone would end at once. This
    // one rejects the pending state and, once the agent is walking, uses up its second to get it
    // well under way.
    RunUntil([&] { return !crowd.PathPending(agent) && crowd.Velocity(agent) == Vec3{}; }, 1);  // first plan
    RunUntil([&] { return crowd.Velocity(agent) == Vec3{}; }, 10);
    const float left = Distance(crowd.Position(agent), {5, 0, -5});
    EXPECT_LE(left, 1.0f + 0.02f);
    EXPECT_GE(left, 1.0f - 0.1f);
    // The distance still counts to the goal itself, so it settles near 1 and not 0. That is why
    // this test waits for the velocity to drop instead.
    EXPECT_NEAR(crowd.RemainingDistance(agent), left, 0.02f);
}

TEST_F(NavCrowdTest, UnreachableDestinationGivesAPartialPathToTheNearestReachablePoint) {
    world.AddSource(Floor({30, 0, 0}, 3, 3));
    ASSERT_TRUE(world.Rebake());
    NavAgentId agent = crowd.AddAgent({5, 0, -5});
    // Accepted because the goal does lie on the surface, on a separate island; that nothing leads
    // there comes out only when the path is planned.
    ASSERT_TRUE(crowd.SetDestination(agent, {30, 0, 0}));
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::Partial);
    // For a partial path the distance runs down to the path's own end, so it reaches zero here
    // although the goal is about 20 m further on.
    RunUntil([&] { return crowd.RemainingDistance(agent) == 0; }, 10);
    EXPECT_GT(crowd.Position(agent).x, 9.0f) << "at the near edge of the floor";
    EXPECT_LT(crowd.Position(agent).x, 10.0f);
}

TEST_F(NavCrowdTest, PathSearchesAreSpreadOverUpdates) {
    crowd.SetPlansPerUpdate(5);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 12; ++i) {
        agents.push_back(crowd.AddAgent({-8.0f + float(i), 0, -8}));
        crowd.SetDestination(agents.back(), {-8.0f + float(i), 0, 8});
    }
    auto pending = [&] {
        int n = 0;
        for (NavAgentId a : agents) n += crowd.PathPending(a) ? 1 : 0;
        return n;
    };
    crowd.Update(kFrame);
    // Twelve requests at five per update leave 7, then 2, then none, hence two more updates before
    // the last check.
    EXPECT_EQ(pending(), 7);
    crowd.Update(kFrame);
    crowd.Update(kFrame);
    EXPECT_EQ(pending(), 0);
}

TEST_F(NavCrowdTest, WarpKeepsTheDestinationAndPlansFromTheNewPlace) {
    NavAgentId agent = crowd.AddAgent({-5, 0, -5});
    crowd.SetDestination(agent, {5, 0, -5});
    crowd.Update(kFrame);
    ASSERT_TRUE(crowd.Warp(agent, {4, 0, -8}));
    EXPECT_NEAR(Distance(crowd.Position(agent), {4, 0, -8}), 0, 0.05f);
    EXPECT_TRUE(crowd.PathPending(agent));
    crowd.Update(kFrame);
    // Measured from the new place this is the square root of 1 + 9, about 3.16 m, so a path kept
    // from the old position would stand out.
    EXPECT_NEAR(crowd.RemainingDistance(agent), Distance({4, 0, -8}, {5, 0, -5}), 0.1f);
}

// A walking agent keeps its corners while its moves leave them as they are; a new destination
// over the same polygons, a warp or a path dropped and given again must not walk on old ones.
TEST_F(NavCrowdTest, CornersFollowEveryChangeOfDestinationWhileWalking) {
    struct Case {
        const char* what;
        std::function<void(NavAgentId)> change;
        // Where the agent must end up after the change. For the warp this is still the first
        // destination, since warping does not alter it.
        Vec3 goal;
    };
    const Case cases[] = {
        {"a destination a metre aside",
         [this](NavAgentId a) {
             crowd.SetDestination(a, {5, 0, -6});
         },
         {5, 0, -6}},
        {"a destination short of the old one",
         [this](NavAgentId a) {
             crowd.SetDestination(a, {2, 0, -5});
         },
         {2, 0, -5}},
        {"a warp",
         [this](NavAgentId a) {
             crowd.Warp(a, {-2, 0, -7});
         },
         {5, 0, -5}},
        {"the path dropped and given again",
         [this](NavAgentId a) {
             crowd.ResetPath(a);
             // Lets the agent go through a frame with no path, so the destination that follows
             // starts from a dropped path and not from a replaced one.
             crowd.Update(kFrame);
             crowd.SetDestination(a, {4, 0, -4});
         },
         {4, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavAgentId agent = crowd.AddAgent({-5, 0, -5});
        ASSERT_TRUE(crowd.SetDestination(agent, {5, 0, -5}));
        // Two thirds of a second, so the agent is walking along planned corners when the change
        // hits it.
        for (int i = 0; i < 40; ++i) crowd.Update(kFrame);
        c.change(agent);
        crowd.Update(kFrame);
        // The way is clear, so the distance must equal the straight line to the new goal. With the
        // goal pulled back from x 5 to 2, leftover corners would be off by about 3 m against a
        // tolerance of 0.05.
        EXPECT_NEAR(crowd.RemainingDistance(agent), Distance(crowd.Position(agent), c.goal), 0.05f);
        RunUntil([&] { return crowd.RemainingDistance(agent) == 0; }, 10);
        EXPECT_NEAR(Distance(crowd.Position(agent), c.goal), 0, 0.05f);
        // The crowd is shared by the cases, so the agent is taken out to leave the next one
        // walking alone from the same start.
        crowd.RemoveAgent(agent);
    }
}

TEST_F(NavCrowdTest, ZeroSpeedHoldsTheAgentOnItsPath) {
    NavAgentId agent = crowd.AddAgent({-5, 0, -5});
    crowd.SetDestination(agent, {5, 0, -5});
    for (int i = 0; i < 30; ++i) crowd.Update(kFrame);
    // Zero is a valid speed, unlike a negative one. The agent brakes first, so its resting place
    // is read only after the velocity has reached zero.
    ASSERT_TRUE(crowd.SetSpeed(agent, 0));
    RunUntil([&] { return crowd.Velocity(agent) == Vec3{}; }, 2);
    const Vec3 held = crowd.Position(agent);
    for (int i = 0; i < 30; ++i) crowd.Update(kFrame);
    EXPECT_EQ(crowd.Position(agent), held);
    EXPECT_TRUE(crowd.HasPath(agent));
    // Shows that it is being held midway and did not stop because it had arrived.
    EXPECT_GT(crowd.RemainingDistance(agent), 1.0f);
}

TEST_F(NavCrowdTest, BadParametersAreRefusedWithAnError) {
    LogCapture log;
    NavAgentParams bad;
    bad.acceleration = 0;
    EXPECT_FALSE(crowd.AddAgent({0, 0, -5}, bad));
    NavAgentId agent = crowd.AddAgent({0, 0, -5});
    EXPECT_FALSE(crowd.SetSpeed(agent, -1));
    // A refused value leaves the previous one in place, here the default the agent was added with.
    EXPECT_EQ(crowd.Params(agent)->speed, NavAgentParams{}.speed);
    EXPECT_FALSE(crowd.SetDestination(NavAgentId{999}, {0, 0, 0}));
    // One error each for the zero acceleration, the negative speed and the unknown id; adding the
    // good agent logs none.
    EXPECT_EQ(log.errors.size(), 3u);
    EXPECT_TRUE(crowd.RemoveAgent(agent));
    EXPECT_FALSE(crowd.Contains(agent));
}

// A removed agent's slot goes to the next agent added; the old id must not reach the new agent,
// whether it is queried, steered or removed again.
TEST_F(NavCrowdTest, AnIdOfARemovedAgentStaysUnknownWhenItsPlaceIsReused) {
    // The order matters: `gone` is added before `kept`, so removing it leaves a hole in front of
    // `kept`, which is what the check at the end relies on.
    NavAgentId gone = crowd.AddAgent({-5, 0, -5});
    NavAgentId kept = crowd.AddAgent({5, 0, -5});
    ASSERT_TRUE(crowd.RemoveAgent(gone));
    NavAgentId fresh = crowd.AddAgent({0, 0, -5});
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh == gone);
    EXPECT_EQ(crowd.AgentCount(), 2u);

    LogCapture log;
    EXPECT_FALSE(crowd.Contains(gone));
    EXPECT_FALSE(crowd.IsOnNavMesh(gone));
    EXPECT_EQ(crowd.Position(gone), Vec3{});
    EXPECT_FALSE(crowd.SetDestination(gone, {0, 0, -8}));
    EXPECT_FALSE(crowd.Warp(gone, {3, 0, -8}));
    EXPECT_FALSE(crowd.RemoveAgent(gone));
    // Steering, warping and removing log an error for an unknown id, while the three queries
    // before them just answer false or a zero position.
    EXPECT_EQ(log.errors.size(), 3u);

    EXPECT_TRUE(crowd.Contains(fresh));
    // The destination meant for the old id must not have landed on the agent now using its slot.
    EXPECT_FALSE(crowd.PathPending(fresh));
    EXPECT_NEAR(Distance(crowd.Position(fresh), {0, 0, -5}), 0, 0.1f);
    // The agent that moved within the crowd's list when `gone` left is still found by its id.
    ASSERT_TRUE(crowd.SetDestination(kept, {5, 0, -8}));
    RunUntil([&] { return !crowd.PathPending(kept) && crowd.RemainingDistance(kept) == 0; }, 5);
    EXPECT_NEAR(Distance(crowd.Position(kept), {5, 0, -8}), 0, 0.1f);
    EXPECT_NEAR(Distance(crowd.Position(fresh), {0, 0, -5}), 0, 0.1f);
}

// Walking agents keep their corners while the plain crossing test finds them inside the polygon
// underfoot, where the string pulling's clamp uses its edge test: both must answer alike for
// every point, on corners and edges and a float step either side of them included.
TEST_F(NavCrowdTest, TheInsideTestOfKeptCornersAnswersAsTheClampingDoes) {
    const dtNavMesh& mesh = *world.detourMesh();
    // A fixed seed gives the same probes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    int polygons = 0;
    int points = 0;
    int inside = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // The mesh hands out tile slots up to its maximum, and one without a header holds no tile.
        if (!tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            const int n = poly.vertCount;
            float corners[DT_VERTS_PER_POLYGON * 3];
            // Bounds are needed in x and z only; the height between them goes unused because both
            // inside tests work on the ground plane.
            float lo[3] = {1e9f, 0, 1e9f}, hi[3] = {-1e9f, 0, -1e9f};
            for (int i = 0; i < n; ++i) {
                dtVcopy(&corners[i * 3], &tile->verts[poly.verts[i] * 3]);
                dtVmin(lo, &corners[i * 3]);
                dtVmax(hi, &corners[i * 3]);
            }
            std::vector<std::array<float, 3>> probes;
            for (int i = 0; i < n; ++i) {
                const float* a = &corners[i * 3];
                const float* b = &corners[((i + 1) % n) * 3];
                // 0 gives the corner itself; 0.5 and 0.25 give points along the edge, where
                // rounding can put them a hair to either side.
                for (float f : {0.0f, 0.5f, 0.25f})
                    probes.push_back({a[0] + (b[0] - a[0]) * f, a[1], a[2] + (b[2] - a[2]) * f});
            }
            // Widened by half a metre on each side so that random probes also fall outside the
            // polygon, even one that fills its bounds.
            std::uniform_real_distribution<float> x(lo[0] - 0.5f, hi[0] + 0.5f),
                z(lo[2] - 0.5f, hi[2] + 0.5f);
            for (int i = 0; i < 200; ++i) probes.push_back({x(random), 0, z(random)});
            for (const auto& probe : probes) {
                // Tries each probe with its eight neighbours one float step away. A four-cornered
                // polygon has 12 edge probes and 200 random ones, so 212 x 9 = 1908 points.
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dz = -1; dz <= 1; ++dz) {
                        float pt[3] = {probe[0], probe[1], probe[2]};
                        // nextafter() moves to the adjacent float in the direction of its second
                        // argument, so the huge value only supplies the sign.
                        if (dx != 0) pt[0] = std::nextafter(pt[0], dx * 1e9f);
                        if (dz != 0) pt[2] = std::nextafter(pt[2], dz * 1e9f);
                        float ed[DT_VERTS_PER_POLYGON], et[DT_VERTS_PER_POLYGON];
                        // Returns whether the point is inside and fills in a squared distance and
                        // a position along the edge for each edge; only the returned answer is
                        // compared here.
                        const bool clampSaysInside = dtDistancePtPolyEdgesSqr(pt, corners, n, ed, et);
                        ASSERT_EQ(dtPointInPolygon(pt, corners, n), clampSaysInside)
                            << "(" << pt[0] << ", " << pt[2] << ") in polygon " << p << " of tile " << t;
                        ++points;
                        inside += clampSaysInside ? 1 : 0;
                    }
                }
            }
            ++polygons;
        }
    }
    // Guards against passing on nothing: an empty mesh would skip the loops and never reach the
    // comparison.
    EXPECT_GT(polygons, 4);
    EXPECT_GT(inside, points / 20) << "the probes reach inside as well as out";
}

}  // namespace
}  // namespace engine
