#pragma once
// Small scenes for the walkable-surface tests: a floor slab whose top is at a given height and
// crates standing on it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

namespace engine::navtest {

// A 0.2 m thick slab whose top face is at top.y.
inline NavBox Floor(Vec3 top, float halfX, float halfZ) {
    NavBox b;
    b.kind = NavSourceKind::Walkable;
    b.halfExtents = {halfX, 0.1f, halfZ};
    b.center = {top.x, top.y - 0.1f, top.z};
    return b;
}

// A box standing on the floor at height `floorY`, centred on (x, z), turned `yaw` degrees.
inline NavBox Crate(float x, float z, Vec3 half, float yaw = 0, float floorY = 0) {
    NavBox b;
    b.kind = NavSourceKind::Obstacle;
    b.halfExtents = half;
    b.center = {x, floorY + half.y, z};
    b.rotation = Quat::Euler(0, yaw, 0);
    return b;
}

// Records warnings and errors while alive.
class LogCapture {
public:
    LogCapture() {
        id_ = Log::AddListener([this](const LogMessage& m) {
            if (m.type == LogType::Warning) warnings.push_back(m.text);
            if (m.type == LogType::Error) errors.push_back(m.text);
        });
    }
    ~LogCapture() { Log::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> warnings;
    std::vector<std::string> errors;

private:
    Log::ListenerId id_ = 0;
};

inline float PathLength(const std::vector<Vec3>& corners) {
    float total = 0;
    for (size_t i = 1; i < corners.size(); ++i) total += Distance(corners[i - 1], corners[i]);
    return total;
}

// Horizontal distance from p to the footprint of an axis-aligned box (0 inside).
inline float DistanceToFootprint(Vec3 p, const NavBox& box) {
    float dx = std::max(0.0f, std::fabs(p.x - box.center.x) - box.halfExtents.x);
    float dz = std::max(0.0f, std::fabs(p.z - box.center.z) - box.halfExtents.z);
    return std::sqrt(dx * dx + dz * dz);
}

// The surface keeps the agent radius from faces; round corners the voxel erosion is good to
// one cell, so a path may pass a corner a cell closer.
inline float MinClearance(const NavSettings& s) { return s.agentRadius - s.cellSize - 1e-3f; }

// Smallest footprint distance over the polyline, sampled every 5 cm.
inline float Clearance(const std::vector<Vec3>& corners, const NavBox& box) {
    float best = 1e9f;
    for (size_t i = 1; i < corners.size(); ++i) {
        float len = Distance(corners[i - 1], corners[i]);
        int steps = std::max(1, static_cast<int>(len / 0.05f));
        for (int s = 0; s <= steps; ++s)
            best = std::min(best, DistanceToFootprint(Lerp(corners[i - 1], corners[i], float(s) / float(steps)), box));
    }
    return best;
}

}  // namespace engine::navtest
