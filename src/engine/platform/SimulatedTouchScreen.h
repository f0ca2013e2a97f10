#pragma once
// A touch screen fed by the host (SDL finger and mouse events, scripted input). Events may
// arrive from any thread at any time; they are applied at the next frame start.
#include <deque>
#include <mutex>
#include <vector>

#include "engine/platform/ITouchScreen.h"

namespace engine {

class SimulatedTouchScreen final : public ITouchScreen {
public:
    void Press(int fingerId, Vec2 position);
    void Move(int fingerId, Vec2 position);
    void Release(int fingerId, Vec2 position);
    void Cancel(int fingerId);
    // Cancels every finger that is down (the host lost focus).
    void CancelAll();

    // Applies the events received since the last frame and takes the snapshot.
    void BeginFrame(std::uint64_t frame);

    std::span<const Touch> touches() const override { return snapshot_; }
    std::uint64_t frame() const override { return frame_; }

private:
    enum class EventKind : std::uint8_t { Press, Move, Release, Cancel, CancelAll };
    struct Event {
        EventKind kind;
        int fingerId;
        Vec2 position;
    };
    struct Finger {
        int fingerId;
        Vec2 position;       // latest known
        Vec2 reported;       // in the last snapshot
        bool began = false;  // this frame
        bool ended = false;
        bool canceled = false;
    };
    Finger* FindFinger(int fingerId);
    void Push(Event e);

    std::mutex mutex_;
    std::deque<Event> events_;
    std::vector<Finger> fingers_;  // in the order they began
    std::vector<Touch> snapshot_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
