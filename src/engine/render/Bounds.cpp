/*
 * Converts boxes between their stored form, centre and half-sizes, and the min and max corners
 * that the tests and growing work on. TransformBounds carries a local box into world space; the
 * result is axis-aligned again, so it can be larger than the rotated box.
 */
#include "engine/render/Bounds.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

Bounds Bounds::FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}

// The current box is kept even at zero size: one at the origin grown to (4, 0, 0) gets centre 2
// and extent 2 on x.
void Bounds::Encapsulate(Vec3 p) {
    Vec3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    *this = FromMinMax(lo, hi);
}

Bounds TransformBounds(const Transform& transform, const Bounds& local) {
    // Each local axis of the box becomes a world vector; the world half-size along an axis is
    // the sum of their absolute projections onto it.
    Quat r = transform.rotation();
    Vec3 s = transform.lossyScale();
    Vec3 ax = r * Vec3{local.extents.x * s.x, 0, 0};
    Vec3 ay = r * Vec3{0, local.extents.y * s.y, 0};
    Vec3 az = r * Vec3{0, 0, local.extents.z * s.z};
    // The absolute values also keep the extents non-negative under a negative scale.
    Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return {transform.TransformPoint(local.center), e};
}

}  // namespace engine
