/*
 * Turns host input events into one touch snapshot per frame. The input methods only append to a
 * queue under a mutex; BeginFrame takes the whole queue, applies it to the finger list and
 * rebuilds the snapshot. Events that must wait are put back at the front of the queue for the next
 * frame. The finger list and the snapshot are used without the lock, so BeginFrame must not run
 * while another thread reads the touches.
 */
#include "engine/platform/SimulatedTouchScreen.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"

namespace engine {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "Began";
}

void SimulatedTouchScreen::Push(Event e) {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
}

void SimulatedTouchScreen::Press(int fingerId, Vec2 position) {
    Push({EventKind::Press, fingerId, position});
}
void SimulatedTouchScreen::Move(int fingerId, Vec2 position) {
    Push({EventKind::Move, fingerId, position});
}
void SimulatedTouchScreen::Release(int fingerId, Vec2 position) {
    Push({EventKind::Release, fingerId, position});
}
void SimulatedTouchScreen::Cancel(int fingerId) {
    // The position is not read: a canceled finger keeps its last known place.
    Push({EventKind::Cancel, fingerId, {}});
}
void SimulatedTouchScreen::CancelAll() {
    Push({EventKind::CancelAll, 0, {}});
}

// Finds the live finger with this id; lifted or canceled ones do not count. The pointer holds only
// until fingers_ changes.
SimulatedTouchScreen::Finger* SimulatedTouchScreen::FindFinger(int fingerId) {
    for (Finger& f : fingers_)
        if (f.fingerId == fingerId && !f.ended && !f.canceled) return &f;
    return nullptr;
}

void SimulatedTouchScreen::BeginFrame(std::uint64_t frame) {
    std::deque<Event> events;
    {
        // Swapping the queue out keeps the lock short, so input threads are not held up while
        // events are applied.
        std::lock_guard lock(mutex_);
        events.swap(events_);
    }
    // Fingers that ended were kept for one snapshot to report it and leave only now.
    std::erase_if(fingers_, [](const Finger& f) { return f.ended || f.canceled; });
    for (Finger& f : fingers_) f.began = false;

    // A finger changes state (down or up) at most once per snapshot, so no press or lift is
    // lost between two frames; its later events wait for the next frame, in order.
    std::unordered_set<int> settled;
    std::deque<Event> later;
    auto warn = [](const char* what, int fingerId) {
        Log::Warning(std::string("TouchScreen: ") + what + " for finger " + std::to_string(fingerId) +
                     ", which is not down; ignored");
    };
    for (const Event& e : events) {
        if (e.kind == EventKind::CancelAll) {
            for (Finger& f : fingers_) {
                if (f.ended || f.canceled) continue;
                // A finger still down but settled began in this frame: it is shown as Began now
                // and as Canceled in the next.
                if (settled.contains(f.fingerId)) {
                    later.push_back({EventKind::Cancel, f.fingerId, {}});
                } else {
                    f.canceled = true;
                    settled.insert(f.fingerId);
                }
            }
            continue;
        }
        // A tap within one frame thus shows Began at the press position now, and its moves and
        // release are replayed next frame as Ended.
        if (settled.contains(e.fingerId)) {
            later.push_back(e);
            continue;
        }
        Finger* f = FindFinger(e.fingerId);
        switch (e.kind) {
            case EventKind::Press:
                if (f != nullptr) {
                    Log::Warning("TouchScreen: finger " + std::to_string(e.fingerId) +
                                 " pressed while already down; taken as a move");
                    // The finger is not settled here, so a release later in this frame still
                    // applies.
                    f->position = e.position;
                    break;
                }
                fingers_.push_back({e.fingerId, e.position, e.position, true, false, false});
                settled.insert(e.fingerId);
                break;
            case EventKind::Move:
                if (f == nullptr)
                    warn("a move", e.fingerId);
                else
                    f->position = e.position;
                break;
            case EventKind::Release:
                if (f == nullptr) {
                    warn("a release", e.fingerId);
                    break;
                }
                f->position = e.position;
                f->ended = true;
                settled.insert(e.fingerId);
                break;
            case EventKind::Cancel:
                if (f == nullptr) {
                    warn("a cancel", e.fingerId);
                    break;
                }
                f->canceled = true;
                settled.insert(e.fingerId);
                break;
            case EventKind::CancelAll:
                break;
        }
    }
    if (!later.empty()) {
        std::lock_guard lock(mutex_);
        // Events that arrived while this frame was applied go behind the deferred ones, which are
        // older.
        later.insert(later.end(), events_.begin(), events_.end());
        events_.swap(later);
    }

    snapshot_.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        // Several moves collapse into one step: a finger reported at (10, 10), then moved to (12,
        // 10) and (15, 14), gets a delta of (5, 4) and the phase Moved.
        t.deltaPosition = f.began ? Vec2{} : f.position - f.reported;
        if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.ended)
            t.phase = TouchPhase::Ended;
        else if (f.canceled)
            t.phase = TouchPhase::Canceled;
        else
            t.phase = f.position == f.reported ? TouchPhase::Stationary : TouchPhase::Moved;
        f.reported = f.position;
        snapshot_.push_back(t);
    }
    frame_ = frame;
}

}  // namespace engine
