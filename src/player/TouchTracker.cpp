/*
 * Samples the platform's first touch once per frame and announces the result to listeners. Update
 * has ApplyTouchForCurrentPlatform refresh _touch, then raises the event that matches the new
 * phase, so listeners receive the state of the current frame. _touch persists between frames,
 * which is what lets a move be measured against the position stored before it. World positions
 * come from one conversion shared by the whole class.
 */
#include "player/TouchTracker.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "player/TouchJoystick.h"

namespace DovrikTouchManager {
namespace {

// A function-local static is built on first use, so the conversion can be set before a tracker
// exists and whatever the order of static initialisation.
TouchManager::ScreenToWorld& Conversion() {
    static TouchManager::ScreenToWorld conversion;
    return conversion;
}

}  // namespace

engine::Ref<TouchManager> TouchManager::Instance;

void TouchInput::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "FirstWorldPosition", FirstWorldPosition);
    engine::Field(v, "WorldPosition", WorldPosition);
    engine::Field(v, "FirstScreenPosition", FirstScreenPosition);
    engine::Field(v, "ScreenPosition", ScreenPosition);
    engine::Field(v, "DeltaScreenPosition", DeltaScreenPosition);
    engine::Field(v, "DeltaWorldPosition", DeltaWorldPosition);
    engine::Field(v, "Phase", Phase);
}

void RegisterTouchTypes() {
    engine::TypeRegistry::RegisterAll<TouchManager, game::TouchJoystick>();
}

void TouchManager::Describe(engine::ComponentType& t) {
    t.SetExecutionOrder(kExecutionOrder);
}

void TouchManager::SetScreenToWorld(ScreenToWorld conversion) {
    Conversion() = std::move(conversion);
}

// The conversion is given depth 0, and the z of its result is dropped.
engine::Vec2 TouchManager::WorldOf(engine::Vec2 screen) {
    const ScreenToWorld& convert = Conversion();
    if (!convert) return screen;
    engine::Vec3 world = convert({screen.x, screen.y, 0.0f});
    return {world.x, world.y};
}

void TouchManager::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "isActive", isActive);
    engine::State(v, "_touch", _touch);
}

void TouchManager::Awake() {
    // The first tracker to wake keeps Instance; a later one destroys itself and leaves Instance as
    // it was.
    if (Instance && Instance.get() != this) {
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void TouchManager::ApplyTouchForCurrentPlatform() {
    const engine::ITouchScreen& screen = engine::Platform::touchScreen();
    if (screen.touchCount() == 0) {
        // Only the phase changes here; the positions of the last touch stay readable.
        _touch.Phase = TouchInput::TouchPhase::NotActive;
        return;
    }
    const engine::Touch& touch = screen.GetTouch(0);
    engine::Vec2 p = touch.position;
    engine::Vec2 w = WorldOf(p);
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            _touch.Phase = TouchInput::TouchPhase::Started;
            _touch.FirstScreenPosition = p;
            _touch.FirstWorldPosition = w;
            break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            _touch.Phase = TouchInput::TouchPhase::Moved;
            // Both deltas must be taken before the stored positions are overwritten below. With
            // (100, 200) stored and the finger now at (110, 195), the delta is (10, -5); storing
            // first would make it zero.
            _touch.DeltaScreenPosition = p - _touch.ScreenPosition;
            _touch.DeltaWorldPosition = w - _touch.WorldPosition;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            // The lift-off point is not kept: current and delta stay those of the last
            // started or moved frame.
            _touch.Phase = TouchInput::TouchPhase::Ended;
            return;
    }
    _touch.ScreenPosition = p;
    _touch.WorldPosition = w;
}

void TouchManager::Update() {
    // A duplicate waiting for its destruction stays silent.
    if (!isActive || Instance.get() != this) return;
    ApplyTouchForCurrentPlatform();
    switch (_touch.Phase) {
        case TouchInput::TouchPhase::Started:
            onTouchBegan.Invoke(_touch);
            OnTouch.Invoke();
            break;
        case TouchInput::TouchPhase::Moved:
            onTouchMoved.Invoke(_touch);
            break;
        case TouchInput::TouchPhase::Ended:
            onTouchEnded.Invoke(_touch);
            break;
        // An idle screen raises no event.
        case TouchInput::TouchPhase::NotActive:
            break;
    }
}

}  // namespace DovrikTouchManager
