/*
 * Answers clock queries from one shared TimeState; during a fixed step, deltaTime and time switch
 * to the fixed clock, while the unscaled readings do not change.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/TimeState.h"

namespace engine {

TimeState& TimeState::Get() {
    static TimeState state;
    return state;
}

float Time::deltaTime() {
    const TimeState& t = TimeState::Get();
    return t.inFixedStep ? kFixedDeltaTime : t.delta;
}
float Time::unscaledDeltaTime() { return TimeState::Get().unscaledDelta; }
double Time::time() { return TimeState::Get().inFixedStep ? TimeState::Get().fixedTime : TimeState::Get().time; }
double Time::unscaledTime() { return TimeState::Get().unscaledTime; }
double Time::fixedTime() { return TimeState::Get().fixedTime; }
std::uint64_t Time::frameCount() { return TimeState::Get().frameCount; }
float Time::timeScale() { return TimeState::Get().timeScale; }
// A negative scale becomes 0, which stops game time; NaN also becomes 0, because std::max keeps
// its first argument when the comparison fails.
void Time::SetTimeScale(float scale) { TimeState::Get().timeScale = std::max(0.0f, scale); }
bool Time::inFixedTimeStep() { return TimeState::Get().inFixedStep; }
void Time::Reset() { TimeState::Get() = TimeState{}; }

}  // namespace engine
