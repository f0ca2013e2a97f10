#pragma once
// Exact overlap tests between the world's collider shapes, used for trigger pairs and overlap
// queries. Boxes are true boxes (no rounded margin); spheres and capsules are segments swept by
// a radius (a sphere's segment is a point). Touching counts as overlapping.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct WorldShape {
    enum class Kind : std::uint8_t { Box, Round };
    Kind kind = Kind::Round;
    // Box: centre, unit axes and half extents along them.
    Vec3 center;
    Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    Vec3 half;
    // Round: the core segment and the radius around it.
    Vec3 p0, p1;
    float radius = 0;

    static WorldShape Box(Vec3 center, Quat rotation, Vec3 halfExtents);
    static WorldShape Sphere(Vec3 center, float radius);
    // A capsule of total length `height` (caps included) along `axis` (unit).
    static WorldShape Capsule(Vec3 center, Vec3 axis, float radius, float height);
};

bool Overlaps(const WorldShape& a, const WorldShape& b);

// Squared distances behind the tests, exposed for their own checks.
float SegmentSegmentDistanceSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
float SegmentBoxDistanceSq(Vec3 p, Vec3 q, const WorldShape& box);

}  // namespace engine
