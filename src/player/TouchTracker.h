#pragma once
// A single-touch tracker: follows the first touch of the screen, keeps where it began, where
// it is and how far it moved since the last frame, in screen pixels and in world units, and
// announces each frame's state to whoever listens. The avatar's on-screen stick
// (game::TouchJoystick) listens to it, so every way of steering goes through here.
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace DovrikTouchManager {

struct TouchInput {
    enum class TouchPhase : std::int32_t {
        Started = 0,    // the first touch began this frame
        Moved = 1,      // it is down, moved or rested this frame
        Ended = 2,      // it ended or was cancelled this frame
        NotActive = 3,  // no touch on the screen
    };

    engine::Vec2 FirstWorldPosition;
    engine::Vec2 WorldPosition;        // at the last started or moved frame
    engine::Vec2 FirstScreenPosition;  // [pixels]
    engine::Vec2 ScreenPosition;       // [pixels] at the last started or moved frame
    engine::Vec2 DeltaScreenPosition;  // [pixels] since the previous frame
    engine::Vec2 DeltaWorldPosition;
    TouchPhase Phase = TouchPhase::Started;  // zero, like every field at creation

    void Fields(engine::FieldVisitor& v);
};

inline constexpr std::array<const char*, 4> kTouchPhaseNames{"Started", "Moved", "Ended", "NotActive"};
inline std::span<const char* const> EnumNames(TouchInput::TouchPhase*) {
    return kTouchPhaseNames;
}

// Listeners get a copy of the state taken after this frame's update.
using TouchEvent = engine::Event<TouchInput>;

class TouchManager : public engine::Component {
    MANSION_COMPONENT(TouchManager, engine::Component)
public:
    static engine::Ref<TouchManager> Instance;
    // Ahead of everything that reads touch input in its Update, the stick and the avatar.
    static constexpr int kExecutionOrder = -200;

    // Screen point (x, y, depth) [pixels] to world point; the host sets the main camera's
    // conversion. Unset, world positions equal screen positions.
    using ScreenToWorld = std::function<engine::Vec3(engine::Vec3)>;
    static void SetScreenToWorld(ScreenToWorld conversion);

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void ApplyTouchForCurrentPlatform();

    TouchInput _touch;
    bool isActive = true;  // false: reads no touches and calls no listener
    TouchEvent onTouchBegan;
    TouchEvent onTouchMoved;
    TouchEvent onTouchEnded;
    engine::Event<> OnTouch;  // on a started frame, after onTouchBegan

private:
    static engine::Vec2 WorldOf(engine::Vec2 screen);
};

// Makes TouchManager and the stick that listens to it nameable by scenes.
void RegisterTouchTypes();

}  // namespace DovrikTouchManager
