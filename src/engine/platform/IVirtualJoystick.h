#pragma once
// The on-screen stick that steers the avatar. The host drives it (touch drag, mouse drag,
// keyboard, gamepad stick); game code reads one value per frame.
#include "engine/core/Math.h"

namespace engine {

class IVirtualJoystick {
public:
    virtual ~IVirtualJoystick() = default;

    virtual Vec2 direction() const = 0;   // unit length, or zero when released
    virtual float magnitude() const = 0;  // [0, 1]
    bool IsHeld() const { return magnitude() > 0; }
    // The stick's position: direction scaled by magnitude.
    Vec2 value() const { return direction() * magnitude(); }
};

}  // namespace engine
