#pragma once
// Axis-aligned boxes in world or local space: what renderers report and cameras test.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

class Transform;

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size along each axis, >= 0

    static Bounds FromMinMax(Vec3 min, Vec3 max);
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool Contains(Vec3 point) const;  // the faces count as inside
    bool Intersects(const Bounds& other) const;
    void Encapsulate(Vec3 point);
    constexpr bool operator==(const Bounds&) const = default;

    void Fields(FieldVisitor& v) {
        Field(v, "center", center);
        Field(v, "extents", extents);
    }
};

// The world-space box that holds `local` (given in the transform's local space) after the
// transform's world position, rotation and scale are applied.
Bounds TransformBounds(const Transform& transform, const Bounds& local);

}  // namespace engine
