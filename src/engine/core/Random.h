#pragma once
// The engine's one seedable random generator (xoshiro128**). The same seed gives the same
// sequence on every machine: no std distributions, whose results vary by library.
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);  // min when the range is empty
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1], both ends inclusive
    static std::uint32_t NextUInt();
};

}  // namespace engine
