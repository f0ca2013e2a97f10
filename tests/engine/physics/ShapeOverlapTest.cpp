/*
 * Checks the overlap answer for boxes, capsules and spheres, and the squared distance between two
 * segments, against values worked out by hand. Both tests loop over a table and ask each row twice
 * with the arguments swapped, since the answer must not depend on their order. Box extents are
 * half sizes here, so a unit box runs from -1 to 1 on each axis, and a capsule's height includes
 * its two round ends.
 */
#include "engine/physics/ShapeOverlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

const float kRoot2 = std::sqrt(2.0f);

struct OverlapCase {
    const char* name;
    WorldShape a, b;
    bool overlaps;
};

WorldShape UnitBox(Vec3 at = {}, Quat q = {}) {
    return WorldShape::Box(at, q, {1, 1, 1});
}

// Each pair sits a hundredth either side of touching, placed so that only the feature named
// decides: a test that skips that feature gets one of the two wrong.
TEST(ShapeOverlapTest, PairsTouchExactlyWhereTheirClosestFeaturesMeet) {
    const Quat aboutY = Quat::AngleAxis(45, Vec3::Up()), aboutZ = Quat::AngleAxis(45, Vec3::Forward());
    // Turned 45 degrees, each box reaches sqrt(2) along x instead of 1, so the edges meet at about
    // 2.828. The axis that separates them is x, the cross product of a y edge and a z edge. With a
    // gap of 0.01 the face normals of both boxes still show overlap, so testing face normals alone
    // would answer true.
    const float edges = 2 * kRoot2;  // a vertical edge of one meets a horizontal edge of the other
    // The slanted capsule's segment runs from (2.75, -0.25) to (-0.25, 2.75) and passes the box
    // edge at (1, 1) at 0.25 * sqrt(2), about 0.354: radius 0.36 touches, 0.35 does not. Height
    // grows with the radius, which keeps the segment length at 3 * sqrt(2).
    const std::vector<OverlapCase> cases = {
        {"boxes crossing edge to edge, apart", UnitBox({}, aboutY), UnitBox({edges + 0.01f, 0, 0}, aboutZ),
         false},
        {"boxes crossing edge to edge, touching", UnitBox({}, aboutY), UnitBox({edges - 0.01f, 0, 0}, aboutZ),
         true},
        {"boxes face to face", UnitBox(), UnitBox({1.99f, 0.5f, -0.5f}), true},
        {"boxes face to face, apart", UnitBox(), UnitBox({2.01f, 0.5f, -0.5f}), false},
        {"capsule passing an edge with both ends far off",
         WorldShape::Capsule({1.25f, 1.25f, 0}, Vec3{-1, 1, 0}.Normalized(), 0.36f,
                             1.5f * kRoot2 * 2 + 0.72f),
         UnitBox(), true},
        {"capsule passing an edge, apart",
         WorldShape::Capsule({1.25f, 1.25f, 0}, Vec3{-1, 1, 0}.Normalized(), 0.35f,
                             1.5f * kRoot2 * 2 + 0.70f),
         UnitBox(), false},
        {"capsule through the box with both ends outside",
         WorldShape::Capsule({0, 0, 0}, {1, 0, 0}, 0.1f, 10), UnitBox({}, aboutY), true},
        {"sphere off a corner", WorldShape::Sphere(Vec3{1, 1, 1} + Vec3{1, 1, 1}.Normalized() * 0.51f, 0.5f),
         UnitBox(), false},
        {"sphere on a corner", WorldShape::Sphere(Vec3{1, 1, 1} + Vec3{1, 1, 1}.Normalized() * 0.49f, 0.5f),
         UnitBox(), true},
        {"sphere inside a box", WorldShape::Sphere({0.2f, 0, 0}, 0.1f), UnitBox(), true},
        // Segments y 0..2 at x = 0 and y 3..5 at x = 1: their ends are sqrt(2) apart.
        {"parallel capsules offset end to end", WorldShape::Capsule({0, 1, 0}, Vec3::Up(), 0.71f, 3.42f),
         WorldShape::Capsule({1, 4, 0}, Vec3::Up(), 0.71f, 3.42f), true},
        {"parallel capsules offset end to end, apart",
         WorldShape::Capsule({0, 1, 0}, Vec3::Up(), 0.70f, 3.4f),
         WorldShape::Capsule({1, 4, 0}, Vec3::Up(), 0.70f, 3.4f), false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.name;
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.name << " (swapped)";
    }
}

TEST(ShapeOverlapTest, SegmentDistancesCoverCrossingParallelAndPointSegments) {
    struct Case {
        const char* name;
        Vec3 p1, q1, p2, q2;
        float distanceSq;
    };
    // The expected values are squared: two parallel segments 1 apart sideways and 1 apart end to
    // end give 1 + 1 = 2. Rows whose two points coincide have zero length, where dividing by the
    // squared length would fail.
    const std::vector<Case> cases = {
        {"skew and crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, 1},
        {"parallel, overlapping span", {0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {1, 3, 0}, 1},
        {"parallel, end to end", {0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {1, 5, 0}, 2},
        {"collinear with a gap", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, 4},
        {"point to segment interior", {0, 3, 0}, {0, 3, 0}, {-1, 0, 0}, {1, 0, 0}, 9},
        {"point to point", {1, 2, 2}, {1, 2, 2}, {0, 0, 0}, {0, 0, 0}, 9},
        {"closest at an end of one only", {2, 0, 0}, {5, 0, 0}, {0, -1, 0}, {0, 1, 0}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SegmentSegmentDistanceSq(c.p1, c.q1, c.p2, c.q2), c.distanceSq, 1e-5f) << c.name;
        EXPECT_NEAR(SegmentSegmentDistanceSq(c.p2, c.q2, c.p1, c.q1), c.distanceSq, 1e-5f)
            << c.name << " (swapped)";
    }
}

}  // namespace
}  // namespace engine
