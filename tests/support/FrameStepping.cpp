/*
 * Steps the engine singleton in a plain loop, turning a duration into frames first.
 */
#include "FrameStepping.h"

#include "engine/core/Engine.h"

namespace test_support {

void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Tick(dt);
}

void Seconds(double seconds, double dt) {
    Frames(static_cast<int>(seconds / dt + 0.5), dt);
}

}  // namespace test_support
