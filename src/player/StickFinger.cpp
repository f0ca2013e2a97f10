#include "player/StickFinger.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedTouchScreen.h"

namespace game {

using engine::Vec2;

namespace {

bool OnScreen(int fingerId) {
    for (const engine::Touch& t : engine::Platform::touchScreen().touches())
        if (t.fingerId == fingerId && t.phase != engine::TouchPhase::Ended &&
            t.phase != engine::TouchPhase::Canceled)
            return true;
    return false;
}

}  // namespace

void StickFinger::Set(Vec2 value) {
    TouchJoystick* stick = TouchJoystick::Instance.get();
    if (stick == nullptr || !stick->isActiveAndEnabled()) {
        Lift();
        engine::Platform::simulatedJoystick().Set(value);
        onDevice_ = true;
        return;
    }
    if (onDevice_) {
        engine::Platform::simulatedJoystick().Release();
        onDevice_ = false;
    }
    // A new scene brought a new stick: the finger comes up and down again on it. After a fresh
    // platform the old finger is gone already.
    if (down_ && stick_.get() != stick) {
        if (OnScreen(fingerId_)) engine::Platform::simulatedTouchScreen().Release(fingerId_, at_);
        down_ = false;
    }
    const float length = value.Length();
    if (!(length > 0)) {
        Lift();
        return;
    }
    if (!down_) {
        if (TouchJoystick::OnInterface(stick->RestPoint())) return;
        Down(*stick);
    }
    // From the stick's own base once it holds this finger: a base it pulled along is followed.
    const Vec2 base = stick->held() ? stick->basePosition() : base_;
    const Vec2 target = base + value / length * std::min(length, 1.0f) * stick->RadiusPixels();
    if (target == at_) return;
    engine::Platform::simulatedTouchScreen().Move(fingerId_, target);
    at_ = target;
}

void StickFinger::Down(TouchJoystick& stick) {
    base_ = at_ = stick.RestPoint();
    engine::Platform::simulatedTouchScreen().Press(fingerId_, base_);
    down_ = true;
    stick_ = &stick;
}

void StickFinger::Forget() {
    down_ = false;
    if (onDevice_) engine::Platform::simulatedJoystick().Release();
    onDevice_ = false;
}

void StickFinger::Lift() {
    if (onDevice_) {
        engine::Platform::simulatedJoystick().Release();
        onDevice_ = false;
    }
    if (!down_) return;
    engine::Platform::simulatedTouchScreen().Release(fingerId_, at_);
    down_ = false;
}

}  // namespace game
