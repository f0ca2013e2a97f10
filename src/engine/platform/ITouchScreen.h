#pragma once
// The touch screen as game code reads it: one snapshot per frame, taken at frame start.
//
// Per finger: one Began frame, then Moved (position changed since the last frame) or
// Stationary frames while it is down, then one Ended (lifted) or Canceled (taken away by the
// system) frame, after which the touch is gone. Touches are listed in the order they began;
// a press and a lift within one frame still give a Began frame and, next frame, an Ended one.
#include <cstdint>
#include <span>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vec2 position;       // [pixels] origin at the bottom left of the screen
    Vec2 deltaPosition;  // [pixels] since the previous frame's snapshot; zero on Began
    TouchPhase phase = TouchPhase::Began;
};

class ITouchScreen {
public:
    virtual ~ITouchScreen() = default;

    virtual std::span<const Touch> touches() const = 0;
    virtual std::uint64_t frame() const = 0;  // the frame count when the snapshot was taken

    int touchCount() const { return static_cast<int>(touches().size()); }
    // index in [0, touchCount()).
    const Touch& GetTouch(int index) const { return touches()[static_cast<std::size_t>(index)]; }
};

}  // namespace engine
