/*
 * Checks a set of bake settings before anything is computed from them. The tests run in order and
 * stop at the first value out of range, so the caller gets one reason at a time, and `why` is left
 * as it was on success. NavWorld adopts new settings only after this check, so the tile builder
 * can divide by cellSize and cellHeight without testing them again.
 */
#include "engine/nav/NavSettings.h"

#include <cmath>

namespace engine {

namespace {

// Smallest number of bits that can index `count` items: 1 gives 0, 1024 gives 10, 1025 gives 11.
int BitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

}  // namespace

bool ValidateNavSettings(const NavSettings& s, std::string& why) {
    auto fail = [&why](std::string text) {
        why = std::move(text);
        return false;
    };
    // NaN compares false with everything, so the range tests alone would let it through.
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(s.agentRadius) || s.agentRadius < 0) return fail("agentRadius must be >= 0 m");
    if (!finite(s.agentHeight) || s.agentHeight <= 0) return fail("agentHeight must be > 0 m");
    if (!finite(s.agentMaxClimb) || s.agentMaxClimb < 0) return fail("agentMaxClimb must be >= 0 m");
    // Stopping at 89 keeps the cosine threshold above zero, so a vertical face, whose normal has y
    // = 0, does not count as floor.
    if (!finite(s.agentMaxSlope) || s.agentMaxSlope < 0 || s.agentMaxSlope > 89)
        return fail("agentMaxSlope must lie in 0..89 degrees");
    if (!finite(s.cellSize) || s.cellSize <= 0) return fail("cellSize must be > 0 m");
    if (!finite(s.cellHeight) || s.cellHeight <= 0) return fail("cellHeight must be > 0 m");
    if (s.tileSize < 8 || s.tileSize > 256) return fail("tileSize must lie in 8..256 cells");
    if (!finite(s.regionMinSize) || s.regionMinSize < 0) return fail("regionMinSize must be >= 0 cells");
    if (!finite(s.regionMergeSize) || s.regionMergeSize < 0) return fail("regionMergeSize must be >= 0 cells");
    if (!finite(s.edgeMaxLength) || s.edgeMaxLength < 0) return fail("edgeMaxLength must be >= 0 m");
    if (!finite(s.edgeMaxError) || s.edgeMaxError < 0) return fail("edgeMaxError must be >= 0 cells");
    if (!finite(s.detailSampleDistance) || s.detailSampleDistance < 0)
        return fail("detailSampleDistance must be >= 0 cells");
    if (!finite(s.detailMaxError) || s.detailMaxError < 0) return fail("detailMaxError must be >= 0");
    const Vec3 e = s.snapHalfExtents;
    if (!finite(e.x) || !finite(e.y) || !finite(e.z) || e.x <= 0 || e.y <= 0 || e.z <= 0)
        return fail("snapHalfExtents must be > 0 m on every axis");
    // The 2^21 caps in the next test come before BitsFor, whose shift would overflow on huge
    // counts. The defaults just fit: 4096 tiles take 12 bits and 1024 polygons 10, together 22.
    if (s.maxTiles < 1 || s.maxPolygonsPerTile < 1) return fail("maxTiles and maxPolygonsPerTile must be >= 1");
    // A polygon reference keeps at least 10 of its 32 bits for the tile's salt.
    if (s.maxTiles > (1 << 21) || s.maxPolygonsPerTile > (1 << 21) ||
        BitsFor(s.maxTiles) + BitsFor(s.maxPolygonsPerTile) > 22)
        return fail("maxTiles x maxPolygonsPerTile (rounded up to powers of two) must not exceed 2^22");
    if (s.maxSearchNodes < 16 || s.maxSearchNodes > 65535) return fail("maxSearchNodes must lie in 16..65535");
    if (s.maxPathPolygons < 8 || s.maxPathPolygons > 4096) return fail("maxPathPolygons must lie in 8..4096");
    // The tile builder's switch has no default case, so an unknown value would build no regions.
    if (s.partition != NavPartition::Layers && s.partition != NavPartition::Watershed &&
        s.partition != NavPartition::Monotone)
        return fail("partition is not a known NavPartition");
    if (s.bakeThreads < 0 || s.bakeThreads > 64) return fail("bakeThreads must lie in 0..64");
    return true;
}

}  // namespace engine
