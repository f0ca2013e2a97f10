#pragma once
// Handles to tweens.
//
// A handle is a value (an id), like Ref: copying it is free, and every operation on a tween
// that has ended (completed and auto-killed, killed, dropped by Engine::Reset, killed with its
// target) does nothing and every query answers "not active". Tweens are made by the functions
// of Tweens (Tweens.h); the setters return the handle so they chain:
//
//     Tweens::Scale(t, 2, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] { ... });
//     co_await Tweens::Move(t, target, 1).WaitForCompletion();
//
// A new tween plays from the next tween pass (Phase::AfterUpdate, the frame it was made in
// when made before that pass) and takes its start values then, not when it is made.
#include <cstdint>
#include <functional>

#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
namespace detail {
class TweenWorld;
}

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs from the start values again
    Yoyo,     // odd loops run backwards
};

class Tween {
public:
    Tween() = default;

    // Neither killed nor completed-and-removed. Tweens inside a sequence are active as long
    // as their sequence is.
    bool IsActive() const;
    bool IsPlaying() const;
    // Completed and kept (SetAutoKill(false)); an auto-killed tween is gone instead.
    bool IsComplete() const;
    float Duration() const;  // one loop, without the delay [seconds]
    float Elapsed() const;   // since the delay ended, over all loops [seconds]

    Tween SetEase(Ease ease) const;
    Tween SetDelay(float seconds) const;                                 // before the first loop only
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1: forever
    // true: runs on the real clock, so it keeps going while the game clock is paused.
    Tween SetUpdate(bool unscaledTime) const;
    // true (the default): removed when it completes. false keeps it for Rewind/Restart until
    // it is killed.
    Tween SetAutoKill(bool autoKill) const;
    // Ties the tween's life to `target` (one per tween): once it is destroyed the tween is
    // killed without callbacks. Transform and fade tweens are tied to their object already.
    Tween SetTarget(const Object& target) const;
    Tween OnComplete(std::function<void()> callback) const;

    // Controls. Tweens inside a sequence are controlled through the sequence (a warning otherwise).
    void Play() const;
    void Pause() const;
    // Back to the start values (from before the delay), paused. The start values taken when
    // the tween first played are kept, so a Restart replays the same motion.
    void Rewind() const;
    void Restart() const;
    // Jumps to the end values and calls OnComplete; infinite loops end their current loop.
    void Complete() const;
    // complete = true: Complete() first. Otherwise the values stay where they are, no callback.
    void Kill(bool complete = false) const;

    // `co_await tween.WaitForCompletion();` resumes in the first routine phase after the tween
    // completed or was killed, at once if it already has.
    WaitUntil WaitForCompletion() const;

    std::uint64_t id() const { return id_; }
    bool operator==(const Tween&) const = default;

protected:
    explicit Tween(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;

    friend class Tweens;
    friend class detail::TweenWorld;
};

// A timeline of tweens, intervals and callbacks. It is built before its first frame (adding to
// a sequence that has begun playing is refused with an error) and plays like any tween; its
// children start when the timeline reaches them and take their start values then, so
// "scale to 1.1, then back to 1" runs its second part from 1.1. Sequences run linearly unless
// SetEase says otherwise.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the current end of the timeline.
    Sequence Append(Tween tween) const;
    // At the same start as the last tween added.
    Sequence Join(Tween tween) const;
    Sequence Insert(float atSeconds, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;

private:
    explicit Sequence(std::uint64_t id) : Tween(id) {}
    friend class Tweens;
};

}  // namespace engine
