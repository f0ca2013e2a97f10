#pragma once
// A virtual finger that holds the avatar's on-screen stick at a stick value, for hosts whose
// input is a value rather than a finger: the desktop's keys and gamepad, the headless runner's
// script and bot. Each Set, before a frame, puts the finger where the knob reads that value:
// it comes down on the stick's rest point, moves from there, and lifts at zero. Like a thumb,
// it waits while the rest point is covered by the interface (a popup's backdrop).
//
// The touch screen takes one change of state per finger and frame, so the frame it comes down
// reads zero and the value shows from the next. In a scene without an on-screen stick the value
// goes to the platform's stick device instead.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "player/TouchJoystick.h"

namespace game {

class StickFinger {
public:
    static constexpr int kSteeringFinger = 0;  // the finger hosts steer with

    explicit StickFinger(int fingerId = kSteeringFinger) : fingerId_(fingerId) {}

    // Main thread, before the frame; a length above 1 counts as 1.
    void Set(engine::Vec2 stick);
    // Lifts the finger if it is down (its next Set puts it down again).
    void Lift();
    // Every touch was taken away (the host lost focus): the finger is up, without a lift.
    void Forget();

    bool down() const { return down_; }
    int fingerId() const { return fingerId_; }

private:
    void Down(TouchJoystick& stick);

    int fingerId_;
    bool down_ = false;
    bool onDevice_ = false;             // the last value went to the platform's stick device
    engine::Vec2 base_, at_;            // [screen pixels] where it came down, where it is
    engine::Ref<TouchJoystick> stick_;  // the stick it came down on
};

}  // namespace game
