#pragma once
// The geometry the walkable surface is baked from: boxes that are floor, and boxes that are
// cut out of it.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

enum class NavSourceKind : std::uint8_t {
    // Solid; its faces no steeper than NavSettings::agentMaxSlope are floor (the top of a floor
    // slab, a ramp, a stage).
    Walkable,
    // Nothing inside its footprint between its bottom (less the climb height) and its top is
    // walkable, and the surface keeps the agent radius away from it. Low enough to be stepped
    // over or not, an obstacle is never walked on.
    Obstacle,
};

struct NavBox {
    NavSourceKind kind = NavSourceKind::Walkable;
    Vec3 center;                          // [Units: m] world position
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};   // [Units: m, limit: >= 0] along the box's own axes
    Quat rotation;                        // any rotation; scenes use yaw only
};

// Stable for the life of the source; never reused within one NavWorld. 0 is "none".
struct NavSourceId {
    std::uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const NavSourceId&) const = default;
};

struct NavBounds {
    Vec3 min, max;  // [Units: m]
    constexpr bool Overlaps(const NavBounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    constexpr bool OverlapsXZ(const NavBounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.z <= o.max.z && max.z >= o.min.z;
    }
};

// The eight corners of the box in world space; bit 0 of the index picks +x, bit 1 +y, bit 2 +z.
void BoxCorners(const NavBox& box, Vec3 (&corners)[8]);
NavBounds BoundsOf(const NavBox& box);

}  // namespace engine
