/*
 * Makes tweens and acts on groups of them by object. A factory function builds a record that can
 * read a start value and write an eased one, hands it to the world and returns only a handle.
 * Start values are read in Startup, when the tween first plays, so a tween chained after another
 * starts from where that one left off. The functions that work by object walk the live top-level
 * records, and they do not install a world when there is none.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenCore.h"

namespace engine {

using detail::SequenceCore;
using detail::TweenCore;
using detail::TweenWorld;

namespace {

// NaN fails the comparison and infinity fails isfinite, so both are refused along with negatives.
// With 0 the tween still runs and completes, on its first step after the delay.
float CheckedDuration(float duration, const char* what) {
    if (duration >= 0 && std::isfinite(duration)) return duration;
    Log::Error(std::string("Tweens::") + what + ": duration " + std::to_string(duration) +
               " s is not a finite number >= 0; using 0 (the tween jumps to its end)");
    return 0;
}

// Base for tweens that write to a Transform. Linking in the constructor means the pass kills the
// tween once the Transform is destroyed, which is what lets T() dereference without a check.
class TransformTween : public TweenCore {
public:
    TransformTween(Transform& t, float duration) : TweenCore(duration) {
        target.SetObject(&t);
        linked = true;
    }

protected:
    // Called only while the target is alive (checked before Startup and Apply).
    Transform& T() const { return *static_cast<Transform*>(target.GetObject()); }
};

// One flag picks the space for both reading and writing; mixing them would make the object jump on
// the first step whenever its parent is not at the origin.
class MoveTween final : public TransformTween {
public:
    MoveTween(Transform& t, Vec3 to, bool local, float duration)
        : TransformTween(t, duration), to_(to), local_(local) {}

private:
    void Startup() override { from_ = local_ ? T().localPosition() : T().position(); }
    void Apply(float e) override {
        Vec3 p = Lerp(from_, to_, e);
        if (local_)
            T().SetLocalPosition(p);
        else
            T().SetPosition(p);
    }
    Vec3 from_, to_;
    bool local_;
};

class ScaleTween final : public TransformTween {
public:
    ScaleTween(Transform& t, Vec3 to, float duration) : TransformTween(t, duration), to_(to) {}

private:
    // The goal is fixed when the tween is made, but the start is whatever scale the object has
    // when it first plays.
    void Startup() override { from_ = T().localScale(); }
    void Apply(float e) override { T().SetLocalScale(Lerp(from_, to_, e)); }
    Vec3 from_, to_;
};

// Turns towards an orientation, which holds no count of turns: a goal of 360° is the same as 0°.
// RotateByTween is the one for full turns.
class RotateTween final : public TransformTween {
public:
    RotateTween(Transform& t, Quat to, bool local, float duration)
        : TransformTween(t, duration), to_(to), local_(local) {}

private:
    void Startup() override { from_ = local_ ? T().localRotation() : T().rotation(); }
    void Apply(float e) override {
        Quat q = Quat::Slerp(from_, to_, e);
        if (local_)
            T().SetLocalRotation(q);
        else
            T().SetRotation(q);
    }
    Quat from_, to_;
    bool local_;
};

// Turns by an amount relative to the start: 720° about one axis has turned 360° when the eased
// progress is 0.5. Each step is worked out from from_ and not from the last step, so rounding
// errors do not build up.
class RotateByTween final : public TransformTween {
public:
    RotateByTween(Transform& t, Vec3 euler, float duration) : TransformTween(t, duration), euler_(euler) {}

private:
    void Startup() override { from_ = T().localRotation(); }
    // Angles are interpolated, not rotations, so turns past 180° go the long way as asked.
    void Apply(float e) override { T().SetLocalRotation((from_ * Quat::Euler(euler_ * e)).Normalized()); }
    Quat from_;
    Vec3 euler_;
};

class PunchScaleTween final : public TransformTween {
public:
    PunchScaleTween(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity)
        : TransformTween(t, duration), punch_(punch), elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {
        // A swing is half a back-and-forth.
        swings_ = std::max(1, static_cast<int>(std::lround(2.0 * std::max(0, vibrato) * duration)));
        // Replaces the default ease, which would make the early swings shorter than the late ones;
        // SetEase can still change it.
        ease = Ease::Linear;
    }

private:
    void Startup() override { from_ = T().localScale(); }
    // Offset is 0 at progress 1, so the tween ends on the very scale it started from.
    void Apply(float e) override { T().SetLocalScale(from_ + punch_ * Offset(e)); }

    // Equal-length half-sine swings whose height falls linearly to zero: continuous, first
    // peak exactly 1, and exactly 0 at both ends.
    float Offset(float t) const {
        if (t <= 0 || t >= 1) return 0;
        float x = t * static_cast<float>(swings_);
        // Rounding can bring x up to swings_ for t just under 1, so the index is held to the last
        // swing.
        int i = std::min(static_cast<int>(x), swings_ - 1);
        // With 4 swings, t = 0.125 is the middle of swing 0 and gives 1. At t = 0.375, the middle
        // of swing 1, the height is 0.75 and the result -0.75 times the elasticity.
        float height = 1 - static_cast<float>(i) / static_cast<float>(swings_);
        // Odd swings go the opposite way, scaled by elasticity: at 0 they are flat, at 1 they
        // follow the full falling height.
        float side = i % 2 == 0 ? 1 : -elasticity_;
        return side * height * std::sin(kPi * (x - static_cast<float>(i)));
    }
    Vec3 from_, punch_;
    float elasticity_;
    int swings_ = 1;
};

// Drives a value through callbacks and has no link of its own, so whatever they capture must
// outlive the tween unless SetTarget ties it to an owner.
class FloatTween final : public TweenCore {
public:
    FloatTween(std::function<float()> get, std::function<void(float)> set, float to, float duration)
        : TweenCore(duration), get_(std::move(get)), set_(std::move(set)), to_(to) {}

private:
    // The getter is called once, at the first step; without one the motion starts from 0.
    void Startup() override { from_ = get_ ? get_() : 0.0f; }
    void Apply(float e) override {
        if (set_) set_(Lerp(from_, to_, e));
    }
    std::function<float()> get_;
    std::function<void(float)> set_;
    float from_ = 0, to_;
};

// Creating a tween installs the world if there is none yet, so no setup call has to come first.
Tween Make(std::unique_ptr<TweenCore> tween) {
    return TweenWorld::Get(true)->Add(std::move(tween));
}

// Calls fn on each top-level tween that works on the target and returns how many calls were made.
// A sequence matches through any child, and fn then gets the whole sequence, including children on
// other objects.
template <class Fn>
int ForEachOn(const Object& target, const Fn& fn) {
    // Held until the end, because a callback may reset the engine and drop the other owner.
    auto world = TweenWorld::Get(false);
    if (!world) return 0;
    // A snapshot: the calls may run callbacks that make or kill tweens.
    std::vector<std::uint64_t> ids;
    for (auto& t : world->tweens)
        if (t && !t->killed && t->IsOn(target)) ids.push_back(t->id);
    int n = 0;
    for (std::uint64_t id : ids)
        if (TweenCore* t = world->Find(id)) {
            fn(*world, *t);
            ++n;
        }
    return n;
}

}  // namespace

Tween Tweens::Move(Transform& transform, Vec3 worldPosition, float duration) {
    return Make(
        std::make_unique<MoveTween>(transform, worldPosition, false, CheckedDuration(duration, "Move")));
}

Tween Tweens::MoveLocal(Transform& transform, Vec3 localPosition, float duration) {
    return Make(
        std::make_unique<MoveTween>(transform, localPosition, true, CheckedDuration(duration, "MoveLocal")));
}

Tween Tweens::Scale(Transform& transform, Vec3 localScale, float duration) {
    return Make(std::make_unique<ScaleTween>(transform, localScale, CheckedDuration(duration, "Scale")));
}

Tween Tweens::Scale(Transform& transform, float uniformScale, float duration) {
    return Scale(transform, Vec3{uniformScale, uniformScale, uniformScale}, duration);
}

Tween Tweens::Rotate(Transform& transform, Vec3 eulerDegrees, float duration) {
    // The angles become one orientation here, at creation.
    return Make(std::make_unique<RotateTween>(transform, Quat::Euler(eulerDegrees), false,
                                              CheckedDuration(duration, "Rotate")));
}

Tween Tweens::RotateLocal(Transform& transform, Vec3 eulerDegrees, float duration) {
    return Make(std::make_unique<RotateTween>(transform, Quat::Euler(eulerDegrees), true,
                                              CheckedDuration(duration, "RotateLocal")));
}

Tween Tweens::RotateBy(Transform& transform, Vec3 eulerDegrees, float duration) {
    return Make(
        std::make_unique<RotateByTween>(transform, eulerDegrees, CheckedDuration(duration, "RotateBy")));
}

Tween Tweens::PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato, float elasticity) {
    return Make(std::make_unique<PunchScaleTween>(transform, punch, CheckedDuration(duration, "PunchScale"),
                                                  vibrato, elasticity));
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration) {
    return Make(std::make_unique<FloatTween>(std::move(getter), std::move(setter), endValue,
                                             CheckedDuration(duration, "To")));
}

Tween Tweens::Fade(const Object& owner, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
                   float alpha, float duration) {
    // The link stops the tween once the owner is gone, so getter and setter are not called on a
    // destroyed object.
    return To(std::move(getAlpha), std::move(setAlpha), alpha, duration).SetTarget(owner);
}

Tween Tweens::Fade(const Object& owner, Color& color, float alpha, float duration) {
    // The color must stay at this address for the owner's whole life, since only the pointer is
    // kept.
    Color* c = &color;  // inside `owner`, so alive as long as the tween is
    return Fade(
        owner, [c] { return c->a; }, [c](float a) { c->a = a; }, alpha, duration);
}

// Starts with length 0, so a sequence still empty at its first pass completes there and is
// removed. It has to be filled before that.
Sequence Tweens::NewSequence() {
    return Sequence(Make(std::make_unique<SequenceCore>()).id());
}

int Tweens::Kill(const Object& target, bool complete) {
    return ForEachOn(target, [complete](TweenWorld& w, TweenCore& t) { w.Kill(t, complete); });
}

int Tweens::Rewind(const Object& target) {
    return ForEachOn(target, [](TweenWorld& w, TweenCore& t) {
        // The start values are written first, then the tween is removed without completing, so the
        // object stays at its start. Tweens kept by SetAutoKill(false) remain, paused, and can be
        // played again.
        t.Rewind();
        if (t.autoKill) w.Kill(t, false);
    });
}

// Paused tweens and completed ones that were kept also count, as they are still live records.
bool Tweens::IsTweening(const Object& target) {
    auto world = TweenWorld::Get(false);
    if (!world) return false;
    return std::any_of(world->tweens.begin(), world->tweens.end(),
                       [&target](const auto& t) { return t && !t->killed && t->IsOn(target); });
}

void Tweens::KillAll() {
    auto world = TweenWorld::Get(false);
    if (!world) return;
    // Killing without completion runs no callbacks, so nothing adds to the vector during this
    // loop. The records themselves are freed by the next pass.
    for (auto& t : world->tweens)
        if (t && !t->killed) world->Kill(*t, false);
}

std::size_t Tweens::ActiveCount() {
    auto world = TweenWorld::Get(false);
    return world ? world->ActiveCount() : 0;
}

void Tweens::Install() {
    // The returned pointer can be dropped because the registered system owns the world. A repeated
    // call finds that world and adds no second system.
    TweenWorld::Get(true);
}

}  // namespace engine
