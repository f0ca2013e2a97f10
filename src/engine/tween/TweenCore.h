#pragma once
// The tween module's internals: the tween records and the world that runs them. Game code uses
// Tween.h and Tweens.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

class SequenceCore;

class TweenCore {
public:
    explicit TweenCore(float durationSeconds) : duration(durationSeconds) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    std::uint64_t id = 0;
    RefBase target;  // valid only when `linked`
    bool linked = false;
    float duration;   // one loop [seconds]
    float delay = 0;  // [seconds]
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool autoKill = true;
    std::function<void()> onComplete;
    SequenceCore* parent = nullptr;

    bool playing = true;
    bool started = false;  // start values taken
    bool touched = false;  // seen by a tween pass or a sequence; no longer free to nest
    bool complete = false;
    bool killed = false;
    double delayElapsed = 0;  // [seconds]
    double position = 0;      // since the delay ended [seconds]

    bool Infinite() const { return loops < 0; }
    double LoopsDuration() const;
    double Span() const { return delay + (Infinite() ? 0.0 : LoopsDuration()); }  // its length in a sequence

    // False once a tied target is gone (a sequence: once every tied child's target is gone).
    virtual bool TargetAlive() const { return !linked || target.GetObject() != nullptr; }
    virtual bool Tied() const { return linked; }
    // Whether the tween works on `o`, or on a component of `o` when `o` is a GameObject.
    virtual bool IsOn(const Object& o) const;
    virtual void ForEachNested(const std::function<void(TweenCore&)>& /*fn*/) {}

    // A top-level step of dt seconds of its clock.
    void Advance(double dt);
    // Places the tween `pos` seconds after its delay, applying values; at the end it completes.
    void Seek(double pos);
    void Rewind();
    void Complete();

protected:
    virtual void Startup() {}
    // Eased progress of the current loop, 0 = start values, 1 = end values.
    virtual void Apply(float /*eased*/) {}
    virtual void ApplyAt(double pos, bool atEnd);
    virtual void ShowStart() { ApplyAt(0, false); }
    void FireComplete();
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore() : TweenCore(0) { ease = Ease::Linear; }

    struct Entry {
        double start = 0;  // [seconds] on the sequence's timeline
        std::unique_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Entry> entries;
    double lastTweenStart = 0;

    bool TargetAlive() const override;
    bool Tied() const override;
    bool IsOn(const Object& o) const override;
    void ForEachNested(const std::function<void(TweenCore&)>& fn) override;
    void Add(double start, std::unique_ptr<TweenCore> tween);
    void AddCallback(double start, std::function<void()> callback);

protected:
    void ApplyAt(double pos, bool atEnd) override;
    void ShowStart() override;

private:
    // Moves every child to the timeline's time t [seconds].
    void Goto(double t);
    void SeekChild(TweenCore& child, double local);
    double lastTime_ = 0;
    int lastLoop_ = 0;
};

// All live tweens, owned by the tween system registered with the engine. Engine::Reset drops
// the system and with it this world; the next tween made installs a fresh one.
class TweenWorld {
public:
    // The current world; with install = false nullptr when there is none.
    static std::shared_ptr<TweenWorld> Get(bool install);

    TweenCore* Find(std::uint64_t id) const;
    Tween Add(std::unique_ptr<TweenCore> tween);
    // Takes a top-level tween out of the run list (to nest it in a sequence).
    std::unique_ptr<TweenCore> Detach(TweenCore& tween);
    void Kill(TweenCore& tween, bool complete);
    void Update();
    std::size_t ActiveCount() const;

    std::vector<std::unique_ptr<TweenCore>> tweens;  // top level, in creation order; null when moved out

private:
    void Forget(TweenCore& tween);
    std::unordered_map<std::uint64_t, TweenCore*> byId_;  // top level and nested
};

}  // namespace engine::detail
