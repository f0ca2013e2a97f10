#pragma once
// The clocks' storage, written only by the engine's frame loop.
#include <cstdint>

namespace engine {

struct TimeState {
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    static TimeState& Get();
};

}  // namespace engine
