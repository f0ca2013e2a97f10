/*
 * Builds navigation surfaces from box sources and checks what the queries on them answer, with
 * expected positions worked out by hand from the boxes in metres. The fixture cases start from a
 * baked floor with one crate; those that edit the sources then bake again before querying, because
 * queries answer from the baked surface and not from the source list. The remaining cases make
 * their own worlds to vary threads, partitioning, settings or bad input. Tolerances come from the
 * agent radius and the grid cells: the surface stops short of obstacles and may lie slightly above
 * the floor.
 */
#include "engine/nav/NavWorld.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NavTestSupport.h"

namespace engine {
namespace {

using navtest::Clearance;
using navtest::Crate;
using navtest::Floor;
using navtest::LogCapture;
using navtest::PathLength;

// A 20 x 20 m floor (x and z in -10..10, top at y = 0) with one crate on x 2..4, z -1..1.
class NavWorldTest : public ::testing::Test {
protected:
    // Bakes everything once so that a later Rebake in a case has a finished mesh to update. A
    // fatal failure here keeps the case body from running, so the cases can rely on both ids and
    // the mesh.
    void SetUp() override {
        floor = world.AddSource(Floor({0, 0, 0}, 10, 10));
        crate = world.AddSource(Crate(3, 0, {1, 0.5f, 1}));
        ASSERT_TRUE(world.BakeAll());
    }
    // Returns 0 when no surface lies within 0.1 m. Two misses would compare equal, so a case that
    // compares references over time should first make sure that the earlier one is not 0.
    NavPolyRef PolygonAt(Vec3 p) {
        NavPoint hit;
        return world.SamplePosition(p, 0.1f, hit) ? hit.polygon : 0;
    }

    NavWorld world;
    NavSourceId floor, crate;
};

// One row of the table below; `onMesh` is the answer expected from both SamplePosition and
// IsOnMesh, and `what` names the row when it fails.
struct SampleCase {
    const char* what;
    Vec3 point;
    bool onMesh;
};

// The crate's near face is at x = 2, so x = 1.3 is 0.7 m away and x = 1.9 only 0.1 m. Sampling
// reaches 0.1 m further, so from 1.9 it would find any surface up to x = 1.8; the miss shows that
// the margin is wider than 0.2 m.
TEST_F(NavWorldTest, NearestPointWithinATenthIsFoundOnlyWhereTheSurfaceIs) {
    const SampleCase cases[] = {
        {"open floor", {-5, 0, -5}, true},
        {"clear of the crate by more than the agent radius", {1.3f, 0, 0}, true},
        {"near the floor edge but inside the agent radius margin", {9.3f, 0, 0}, true},
        {"inside the crate, at floor height", {3, 0, 0}, false},
        {"on top of the crate", {3, 1, 0}, false},
        {"closer to the crate than the agent radius", {1.9f, 0, 0}, false},
        {"beyond the floor edge", {10.5f, 0, 0}, false},
        {"a metre above the floor", {-5, 1, -5}, false},
        {"under the floor slab", {-5, -0.5f, -5}, false},
    };
    for (const SampleCase& c : cases) {
        NavPoint hit;
        EXPECT_EQ(world.SamplePosition(c.point, 0.1f, hit), c.onMesh) << c.what;
        EXPECT_EQ(world.IsOnMesh(c.point), c.onMesh) << c.what;
        if (c.onMesh) {
            EXPECT_NE(hit.polygon, 0u) << c.what;
            // Height is left out of the distance because the surface may lie a little above the
            // floor's real top.
            EXPECT_LE(std::hypot(hit.position.x - c.point.x, hit.position.z - c.point.z), 0.1f) << c.what;
        }
    }
}

// The second floor covers x 27..33, well apart from the first one, which ends at x = 10, so only
// the new slab can answer these queries.
TEST_F(NavWorldTest, AFloorIsFoundAtItsOwnTopWhateverItsHeight) {
    // 0.37 is not on the vertical grid; the surface sits above it by less than a cell.
    world.AddSource(Floor({30, 0.37f, 0}, 3, 3));
    ASSERT_TRUE(world.Rebake());
    NavPoint hit;
    ASSERT_TRUE(world.SamplePosition({30, 0.37f, 0}, 0.1f, hit));
    EXPECT_NEAR(hit.position.y, 0.37f, world.settings().cellHeight + 1e-3f);
    EXPECT_FALSE(world.IsOnMesh({30, 0.37f + 0.3f, 0}));
}

// At 45 degrees the crate's axis-aligned bounds reach (2 + 0.2) * 0.707 = 1.56 m from its centre
// on x and z. The points 1.5 m out along its short axis are offset by 1.06 m on each, so cutting
// the bounds instead of the turned box would remove them.
TEST_F(NavWorldTest, TurnedObstacleCutsItsOwnFootprintNotItsBoundingBox) {
    const Quat yaw = Quat::Euler(0, 45, 0);
    world.AddSource(Crate(-5, -5, {2, 0.5f, 0.2f}, 45));
    ASSERT_TRUE(world.Rebake());
    const Vec3 centre{-5, 0, -5};
    EXPECT_FALSE(world.IsOnMesh(centre + yaw * Vec3{1.5f, 0, 0})) << "along the crate's long axis";
    // Inside the axis-aligned bounds of the turned crate, but 1.3 m from its side.
    EXPECT_TRUE(world.IsOnMesh(centre + yaw * Vec3{0, 0, 1.5f}));
    EXPECT_TRUE(world.IsOnMesh(centre + yaw * Vec3{0, 0, -1.5f}));
}

// The crate's half height is step / 2, so its top is at y = step, half of what the agent can
// climb. Both the floor level and the top are probed, since a walkable top would also mean the
// obstacle was not cut.
TEST_F(NavWorldTest, ObstacleLowEnoughToStepOverIsStillCutOut) {
    const float step = world.settings().agentMaxClimb * 0.5f;
    world.AddSource(Crate(-5, 5, {1, step * 0.5f, 1}));
    ASSERT_TRUE(world.Rebake());
    EXPECT_FALSE(world.IsOnMesh({-5, 0, 5}));
    EXPECT_FALSE(world.IsOnMesh({-5, step, 5}));
    // One metre outside the crate's face at x = -6, to show that the cut stays local.
    EXPECT_TRUE(world.IsOnMesh({-7, 0, 5}));
}

TEST_F(NavWorldTest, PathGoesAroundTheCrateKeepingClearOfIt) {
    std::vector<Vec3> corners;
    ASSERT_EQ(world.FindPath({-2, 0, 0}, {8, 0, 0}, corners), NavPathStatus::Complete);
    // A straight path has just its two ends; a third corner proves a bend. The direct line is 10 m
    // long and runs through the crate, so the length must exceed that.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, -2, 1e-3f);
    EXPECT_NEAR(corners.back().x, 8, 1e-3f);
    EXPECT_GT(PathLength(corners), 10.0f);
    EXPECT_GE(Clearance(corners, *world.FindSource(crate)), navtest::MinClearance(world.settings()));
}

// A gap of 17 m separates the floor's edge at x = 10 from the island's at x = 27. A goal with
// surface under it that can't be reached gives a partial path, while a goal with no surface near
// it gives an invalid one.
TEST_F(NavWorldTest, PathToAnIslandIsPartialAndEndsOnTheReachableSide) {
    world.AddSource(Floor({30, 0, 0}, 3, 3));
    ASSERT_TRUE(world.Rebake());
    std::vector<Vec3> corners;
    ASSERT_EQ(world.FindPath({0, 0, 5}, {30, 0, 0}, corners), NavPathStatus::Partial);
    EXPECT_LT(corners.back().x, 10.0f);
    EXPECT_EQ(world.FindPath({0, 0, 5}, {60, 0, 0}, corners), NavPathStatus::Invalid);
    // The vector still held the partial path from the call before, so this also shows that a
    // failed search clears its output.
    EXPECT_TRUE(corners.empty());
}

// The second argument is a displacement, not a target: from (1, -0.5) by (1, 0.5) the unobstructed
// end would be (2, 0), on the crate's face. Only x is held back by the margin, so z still arrives
// at 0.
TEST_F(NavWorldTest, MovingAlongTheSurfaceIntoTheCrateSlidesAlongItsFace) {
    Vec3 out;
    // Heading right and forward into the crate's left face: x stops at the margin, z is kept
    // (up to the slant that simplifying the margin's outline may give the face).
    ASSERT_TRUE(world.MoveAlongSurface({1.0f, 0, -0.5f}, {1.0f, 0, 0.5f}, out));
    EXPECT_NEAR(out.x, 2.0f - world.settings().agentRadius, 0.21f);
    EXPECT_NEAR(out.z, 0.0f, 0.08f);
    EXPECT_FALSE(world.MoveAlongSurface({40, 0, 40}, {1, 0, 0}, out)) << "no surface under the start";
}

// The return value says that the ray could be traced, and `hit.hit` whether something stopped it;
// the second ray returns true without a hit. The same struct is reused, so the second call has to
// overwrite the first result.
TEST_F(NavWorldTest, RaycastStopsAtTheCrateMarginAndPassesOpenFloor) {
    NavRaycastHit hit;
    ASSERT_TRUE(world.Raycast({-2, 0, 0}, {8, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 2.0f - world.settings().agentRadius, 0.21f);
    // The normal points back towards the ray's start, along negative x.
    EXPECT_LT(hit.normal.x, -0.9f);
    ASSERT_TRUE(world.Raycast({-2, 0, 5}, {8, 0, 5}, hit));
    EXPECT_FALSE(hit.hit);
    EXPECT_FLOAT_EQ(hit.fraction, 1.0f);
}

TEST_F(NavWorldTest, RebakeAfterMovingOneCrateRebuildsOnlyTheTilesAroundIt) {
    // A copy, not the pointer, because UpdateSource changes the box that FindSource shows.
    const NavBox before = *world.FindSource(crate);
    const NavPolyRef far = PolygonAt({-7, 0, 7});
    const NavPolyRef oldSpot = PolygonAt({3, 0, 3});
    // Without these checks a missing surface would give 0 and make the reference comparisons after
    // the rebake meaningless.
    ASSERT_NE(far, 0u);
    ASSERT_NE(oldSpot, 0u);

    // From x 2..4 to x -1..1, across the straight line between the two ends below.
    std::vector<Vec3> corners;
    ASSERT_EQ(world.FindPath({0, 0, -4}, {0, 0, 4}, corners), NavPathStatus::Complete);
    ASSERT_NEAR(PathLength(corners), 8.0f, 0.01f) << "straight before the move";

    ASSERT_TRUE(world.UpdateSource(crate, Crate(0, 0, {1, 0.5f, 1})));
    ASSERT_TRUE(world.HasChangesSinceBake());
    ASSERT_TRUE(world.Rebake());
    const NavBakeStats& stats = world.lastBake();
    EXPECT_GT(stats.tilesBuilt, 0);
    // Rebuilding the whole mesh would give the right surface too; only this count shows that the
    // work stayed local.
    EXPECT_LT(stats.tilesBuilt, stats.tilesInMesh / 2);
    EXPECT_FALSE(world.HasChangesSinceBake());

    EXPECT_EQ(PolygonAt({-7, 0, 7}), far) << "an untouched tile keeps its polygons";
    EXPECT_NE(PolygonAt({3, 0, 3}), oldSpot) << "the tile the crate left was rebuilt";
    EXPECT_TRUE(world.IsOnMesh({3, 0, 0})) << "where the crate stood is floor again";
    EXPECT_FALSE(world.IsOnMesh({0, 0, 0})) << "where it stands now is cut out";

    ASSERT_EQ(world.FindPath({0, 0, -4}, {0, 0, 4}, corners), NavPathStatus::Complete);
    // Even a path brushing the crate's corners at x = 1, z = -1 and 1 would measure 2 * 3.16 + 2 =
    // 8.32 m, so 8.5 m also requires some margin around it.
    EXPECT_GT(PathLength(corners), 8.5f);
    EXPECT_GE(Clearance(corners, *world.FindSource(crate)), navtest::MinClearance(world.settings()));
    EXPECT_NE(before.center.x, world.FindSource(crate)->center.x);
}

TEST_F(NavWorldTest, RebakeWithoutChangesRebuildsNothing) {
    const NavPolyRef p = PolygonAt({-5, 0, -5});
    ASSERT_TRUE(world.Rebake());
    // SetUp's full bake built tiles, so a zero here also shows that lastBake describes the latest
    // call, even one with nothing to do.
    EXPECT_EQ(world.lastBake().tilesBuilt, 0);
    EXPECT_EQ(PolygonAt({-5, 0, -5}), p);
}

// The crate stays a source, but an obstacle provides no surface of its own, so no tile may remain.
// Removal and rebake together must notify listeners exactly once.
TEST_F(NavWorldTest, RemovingTheFloorTakesItsTilesAway) {
    int changes = 0;
    ScopedConnection c = world.meshChanged().Subscribe([&] { ++changes; });
    ASSERT_TRUE(world.RemoveSource(floor));
    ASSERT_TRUE(world.Rebake());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(world.TileCount(), 0u);
    EXPECT_GT(world.lastBake().tilesRemoved, 0);
    EXPECT_FALSE(world.IsOnMesh({-5, 0, -5}));
    std::vector<Vec3> corners;
    EXPECT_EQ(world.FindPath({-5, 0, -5}, {5, 0, 5}, corners), NavPathStatus::Invalid);
}

// The answers after the incremental rebake are stored first because BakeAll replaces the mesh.
// Steps of 0.5 are exact in float, so both passes visit the same points and `i` matches them in
// order.
TEST_F(NavWorldTest, FullBakeAndIncrementalRebakeAgree) {
    world.UpdateSource(crate, Crate(-4, 6, {1.5f, 0.5f, 0.5f}, 30));
    world.AddSource(Crate(6, -6, {0.5f, 1, 0.5f}));
    ASSERT_TRUE(world.Rebake());
    std::vector<bool> incremental;
    for (float x = -9.5f; x <= 9.5f; x += 0.5f)
        for (float z = -9.5f; z <= 9.5f; z += 0.5f) incremental.push_back(world.IsOnMesh({x, 0, z}));
    ASSERT_TRUE(world.BakeAll());
    size_t i = 0;
    for (float x = -9.5f; x <= 9.5f; x += 0.5f)
        for (float z = -9.5f; z <= 9.5f; z += 0.5f, ++i)
            EXPECT_EQ(world.IsOnMesh({x, 0, z}), incremental[i]) << "at " << x << ", " << z;
}

TEST(NavWorldBake, OneThreadOrManyBakeTheSameSurface) {
    // Returns void because the ASSERT macros need it. Everything but the thread count is the same
    // in both worlds, including the order in which sources are added.
    auto build = [](int threads, NavWorld& world) {
        NavSettings s;
        s.bakeThreads = threads;
        ASSERT_TRUE(world.SetSettings(s));
        world.AddSource(Floor({0, 0, 0}, 15, 15));
        // Spreads the crates over x -12..12.2 with yaws from 0 to 165 degrees, so that they fall
        // into various parts of the mesh at various angles.
        for (int i = 0; i < 12; ++i)
            world.AddSource(Crate(-12.0f + 2.2f * float(i), 4.0f * std::sin(float(i)), {0.6f, 0.5f, 0.9f}, 15.0f * float(i)));
        ASSERT_TRUE(world.BakeAll());
    };
    NavWorld single, many;
    build(1, single);
    build(4, many);
    ASSERT_EQ(single.TileCount(), many.TileCount());
    for (float x = -14.5f; x <= 14.5f; x += 0.7f) {
        for (float z = -14.5f; z <= 14.5f; z += 0.7f) {
            NavPoint a, b;
            const bool onA = single.SamplePosition({x, 0, z}, 0.1f, a), onB = many.SamplePosition({x, 0, z}, 0.1f, b);
            ASSERT_EQ(onA, onB) << "at " << x << ", " << z;
            if (onA) {
                // References and positions must match exactly, not just the covered area, so the
                // result can't depend on which thread finishes first.
                EXPECT_EQ(a.polygon, b.polygon) << "at " << x << ", " << z;
                EXPECT_EQ(a.position, b.position) << "at " << x << ", " << z;
            }
        }
    }
}

// How the surface is split into regions may change its polygons, but not where the obstacles are
// cut or whether the path has to go around.
TEST(NavWorldBake, EveryPartitionCutsTheSameObstacles) {
    for (NavPartition partition : {NavPartition::Layers, NavPartition::Watershed, NavPartition::Monotone}) {
        NavSettings s;
        s.partition = partition;
        NavWorld world(s);
        world.AddSource(Floor({0, 0, 0}, 10, 10));
        world.AddSource(Crate(3, 0, {1, 0.5f, 1}));
        world.AddSource(Crate(-4, -3, {2, 0.5f, 0.3f}, 30));
        ASSERT_TRUE(world.BakeAll());
        const int p = static_cast<int>(partition);
        EXPECT_TRUE(world.IsOnMesh({-6, 0, 6})) << "partition " << p;
        EXPECT_FALSE(world.IsOnMesh({3, 0, 0})) << "partition " << p;
        EXPECT_FALSE(world.IsOnMesh({-4, 0, -3})) << "partition " << p;
        std::vector<Vec3> corners;
        ASSERT_EQ(world.FindPath({-2, 0, 0}, {8, 0, 0}, corners), NavPathStatus::Complete) << "partition " << p;
        EXPECT_GT(PathLength(corners), 10.0f) << "partition " << p;
    }
}

// Covers a negative size, a NaN position and a quaternion of length zero, which describes no
// rotation. Each refused call logs one error: three additions, then the update and the removal of
// an unknown id make five.
TEST(NavWorldInput, BadBoxesAreRefusedWithAnErrorAndChangeNothing) {
    NavWorld world;
    LogCapture log;
    NavBox negative = Floor({0, 0, 0}, 5, 5);
    negative.halfExtents.x = -1;
    NavBox notFinite = Floor({0, 0, 0}, 5, 5);
    notFinite.center.y = std::nanf("");
    NavBox noRotation = Floor({0, 0, 0}, 5, 5);
    noRotation.rotation = {0, 0, 0, 0};
    for (const NavBox& bad : {negative, notFinite, noRotation}) EXPECT_FALSE(world.AddSource(bad));
    EXPECT_EQ(world.SourceCount(), 0u);
    EXPECT_EQ(log.errors.size(), 3u);

    NavSourceId good = world.AddSource(Floor({0, 0, 0}, 5, 5));
    ASSERT_TRUE(good);
    EXPECT_FALSE(world.UpdateSource(good, negative));
    // A refused update leaves the stored box as it was, with the 5 m half extent it was added
    // with.
    EXPECT_EQ(world.FindSource(good)->halfExtents.x, 5.0f);
    EXPECT_FALSE(world.RemoveSource(NavSourceId{999}));
    EXPECT_EQ(log.errors.size(), 5u);
}

// Adding a source alone creates no surface; until a bake, each query reports its own kind of
// failure.
TEST(NavWorldInput, QueriesBeforeAnyBakeFindNothing) {
    NavWorld world;
    world.AddSource(Floor({0, 0, 0}, 5, 5));
    std::vector<Vec3> corners;
    Vec3 out;
    EXPECT_FALSE(world.IsOnMesh({0, 0, 0}));
    EXPECT_EQ(world.FindPath({0, 0, 0}, {1, 0, 1}, corners), NavPathStatus::Invalid);
    EXPECT_FALSE(world.MoveAlongSurface({0, 0, 0}, {1, 0, 0}, out));
}

TEST(NavWorldInput, SettingsOutsideTheirLimitsAreRefused) {
    NavWorld world;
    LogCapture log;
    NavSettings s;
    s.cellSize = 0;
    EXPECT_FALSE(world.SetSettings(s));
    // Goes back to the defaults so that the zero cell size can't be the reason for the second
    // refusal. 2^16 tiles take 16 bits and 2^10 polygons another 10, which makes the 26.
    s = {};
    s.maxTiles = 1 << 16;
    s.maxPolygonsPerTile = 1 << 10;
    EXPECT_FALSE(world.SetSettings(s)) << "26 bits of references leave too few for the salt";
    // Refused settings must leave the ones in use untouched; the first attempt would have left 0
    // here.
    EXPECT_EQ(world.settings().cellSize, NavSettings{}.cellSize);
    EXPECT_EQ(log.errors.size(), 2u);
}

}  // namespace
}  // namespace engine
