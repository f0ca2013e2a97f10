/*
 * Turns a rotated box into world corners and those into axis-aligned bounds.
 */
#include "engine/nav/NavSource.h"

#include <algorithm>

namespace engine {

void BoxCorners(const NavBox& box, Vec3 (&corners)[8]) {
    // Callers may pass a quaternion of any non-zero length; unnormalised, it could distort the
    // box.
    Quat q = box.rotation.Normalized();
    const Vec3 h = box.halfExtents;
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corners[i] = box.center + q * local;
    }
}

NavBounds BoundsOf(const NavBox& box) {
    Vec3 c[8];
    BoxCorners(box, c);
    // Starting from a real corner keeps the origin out of the bounds.
    NavBounds b{c[0], c[0]};
    for (const Vec3& v : c) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    return b;
}

}  // namespace engine
