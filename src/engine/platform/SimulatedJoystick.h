#pragma once
// A joystick fed by the host. What the host sets is taken at the next frame start, so every
// reader within one frame sees the same value.
#include <mutex>

#include "engine/platform/IVirtualJoystick.h"

namespace engine {

class SimulatedJoystick final : public IVirtualJoystick {
public:
    // Any thread. `stick` is the raw position; a length above 1 is clamped to 1 and one below
    // the dead zone reads as released.
    void Set(Vec2 stick);
    void Release() { Set({}); }
    void SetDeadZone(float deadZone);

    // Takes what the host set; called at frame start.
    void BeginFrame();

    Vec2 direction() const override { return direction_; }
    float magnitude() const override { return magnitude_; }

private:
    mutable std::mutex mutex_;
    Vec2 pending_;
    float deadZone_ = 0;
    Vec2 direction_;
    float magnitude_ = 0;
};

}  // namespace engine
