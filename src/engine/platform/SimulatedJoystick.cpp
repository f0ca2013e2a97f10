#include "engine/platform/SimulatedJoystick.h"

#include <algorithm>

namespace engine {

void SimulatedJoystick::Set(Vec2 stick) {
    std::lock_guard lock(mutex_);
    pending_ = stick;
}

void SimulatedJoystick::SetDeadZone(float deadZone) {
    std::lock_guard lock(mutex_);
    deadZone_ = std::clamp(deadZone, 0.0f, 1.0f);
}

void SimulatedJoystick::BeginFrame() {
    std::lock_guard lock(mutex_);
    float length = pending_.Length();
    if (!(length > 0) || length < deadZone_) {
        direction_ = {};
        magnitude_ = 0;
        return;
    }
    direction_ = pending_ / length;
    magnitude_ = std::min(length, 1.0f);
}

}  // namespace engine
