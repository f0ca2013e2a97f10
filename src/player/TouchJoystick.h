#pragma once
// The on-screen stick that steers the avatar, fed by the touch tracker's callbacks. It floats:
// its base is where the first touch came down and its knob follows the finger up to `radius`
// away; dragging past the rim pulls the base along, so turning back is quick. A touch that came
// down on the interface (a button, a panel, a popup's backdrop) belongs to the interface and
// steers nothing until it lifts.
//
// It reads the tracker's state of this frame: the tracker runs first, then this, then the
// avatar (see the execution orders). Payments, tested in the physics steps that open a frame,
// therefore see the stick as the previous frame left it.
//
// Hosts whose input is a stick value rather than a finger steer it through a StickFinger.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/platform/IVirtualJoystick.h"
#include "game/Singleton.h"

namespace DovrikTouchManager {
struct TouchInput;
class TouchManager;
}  // namespace DovrikTouchManager

namespace game {

class TouchJoystick final : public engine::Component,
                            public engine::IVirtualJoystick,
                            public Singleton<TouchJoystick> {
    MANSION_COMPONENT(TouchJoystick, engine::Component)

public:
    static constexpr int kExecutionOrder = -150;  // after the tracker, before the avatar

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    // The stick's reading: zero while no floor touch holds it or inside the dead zone.
    engine::Vec2 direction() const override { return direction_; }
    float magnitude() const override { return magnitude_; }

    // Held by a touch that came down on the floor.
    bool held() const { return held_; }
    engine::Vec2 basePosition() const { return base_; }  // [screen pixels, bottom-left origin]
    engine::Vec2 knobPosition() const { return knob_; }  // the finger, kept within the rim
    float RadiusPixels() const;                          // on the screen as it is now
    engine::Vec2 RestPoint() const;                      // [screen pixels]

    // Whether a touch at this screen point [pixels, bottom-left origin] lands on visible
    // interface rather than on the floor.
    static bool OnInterface(engine::Vec2 screen);

    // Scene fields.
    float radius = 0.11f;    // the stick's reach, of the screen's shorter side
    float deadZone = 0.06f;  // of the reach: closer to the base reads as released
    // Where a virtual finger comes down [fractions of the screen's width and height from the
    // bottom left]: low in the middle, clear of the play screen's badges and buttons.
    engine::Vec2 restPoint{0.5f, 0.22f};

private:
    void Listen();
    void Began(const DovrikTouchManager::TouchInput& touch);
    void Moved(const DovrikTouchManager::TouchInput& touch);
    void Grab(engine::Vec2 at);
    void Follow(engine::Vec2 at);
    void Let();

    engine::Ref<DovrikTouchManager::TouchManager> tracker_;  // the one listened to
    engine::ScopedConnection began_, moved_, ended_;
    bool held_ = false;
    bool onInterface_ = false;  // the touch down now came down on the interface
    engine::Vec2 base_, knob_;
    engine::Vec2 direction_;
    float magnitude_ = 0;
};

}  // namespace game
