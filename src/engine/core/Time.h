#pragma once
// The clocks, as the engine advances them once per frame.
//
// Game time is scaled by timeScale; real time is not. In the headless runner both are virtual
// (advanced by the fixed frame delta), so runs repeat exactly. Times are kept as doubles so
// that summing 1/60 s frames does not drift a wait by a frame.
#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;  // [Units: seconds]
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  // a long stall counts as this much game time

    // Frame delta of the game clock; inside fixed steps and trigger callbacks, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static double time();             // game clock since start [seconds]
    static double unscaledTime();     // real clock since start [seconds]
    static double realtimeSinceStartup() { return unscaledTime(); }
    static double fixedTime();
    static std::uint64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static bool inFixedTimeStep();

private:
    friend class Engine;
    static void Reset();
};

}  // namespace engine
