/*
 * Runs the tweens. Once a frame Update hands live top-level tweens a step of their clock; Advance
 * uses up the delay and passes the rest to Seek, which takes the start values on first use,
 * applies the values for that time and completes at the end. A sequence is itself a tween: its
 * ApplyAt turns its time into a timeline position and Goto seeks the children there, so they do
 * not advance by themselves. Callbacks can run in the middle of this, so a kill only marks a
 * record, and the pass frees it at its end.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine::detail {
namespace {

// Clocks are doubles summed from float frame deltas; a tween is over once it is this close to
// its end, so a 0.25 s tween ends on the 15th frame of 1/60 s and not on the 16th.
constexpr double kEndEpsilon = 1e-6;

// Held weakly, so this does not keep a world alive: once the owning system is dropped, lock fails
// and Get can build a new one.
std::weak_ptr<TweenWorld>& CurrentWorld() {
    static std::weak_ptr<TweenWorld> world;
    return world;
}

}  // namespace

double TweenCore::LoopsDuration() const {
    // Infinity lets Seek use one comparison for both cases, as no finite position reaches it.
    if (Infinite()) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * loops;
}

bool TweenCore::IsOn(const Object& o) const {
    if (!linked) return false;
    const Object* t = target.GetObject();
    if (t == nullptr) return false;
    if (t == &o) return true;
    // A tween is usually tied to a component such as a Transform, so asking about its GameObject
    // has to match as well.
    auto* c = dynamic_cast<const Component*>(t);
    return c != nullptr && static_cast<const Object*>(&c->gameObject()) == &o;
}

void TweenCore::Advance(double dt) {
    if (!playing || complete || killed) return;
    touched = true;
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed + kEndEpsilon < delay) return;
        // Time past the delay goes into the motion: with a 0.1 s delay, 0.09 s waited and a 0.02 s
        // step, the tween begins 0.01 s in. Setting delayElapsed to delay skips this block from
        // then on.
        dt = std::max(0.0, delayElapsed - delay);
        delayElapsed = delay;
    }
    Seek(position + dt);
}

// Works for jumps in both directions. Startup runs once, before the first value is written, and
// later seeks and rewinds reuse what it took. A zero-length tween has a total of 0 and completes
// on its first call.
void TweenCore::Seek(double pos) {
    touched = true;
    if (!started) {
        if (!TargetAlive()) return;
        started = true;
        Startup();
    }
    double total = LoopsDuration();
    if (pos + kEndEpsilon >= total) {
        position = total;
        ApplyAt(total, true);
        // A seek may land on the end again, and a sequence's ApplyAt may run a callback that
        // completes it, so the flag limits OnComplete to one call. It is set before the call, so
        // Kill(true) inside the callback does not complete the tween twice.
        if (!complete) {
            complete = true;
            FireComplete();
        }
    } else {
        position = std::max(0.0, pos);
        complete = false;
        ApplyAt(position, false);
    }
}

void TweenCore::ApplyAt(double pos, bool atEnd) {
    if (!TargetAlive()) return;
    int loop = 0;
    double t = 1;
    if (atEnd) {
        // Dividing at the end would give one loop too many at t = 0, the start values, so the last
        // loop is taken at t = 1. Two yoyo loops end in loop 1, mirrored to 0, which is back at
        // the start.
        loop = Infinite() ? 0 : loops - 1;
    } else if (duration > 0) {
        // With a duration of 0.5, position 0.6 is loop 1 at t = 0.2, which Yoyo mirrors to 0.8.
        loop = static_cast<int>(std::floor(pos / duration));
        t = (pos - static_cast<double>(loop) * duration) / duration;
    }
    if (loopType == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
    Apply(Evaluate(ease, static_cast<float>(t)));
}

void TweenCore::Rewind() {
    // A tween that has not started has no start values to show. The started flag stays set, so a
    // replay does not take new ones.
    if (started) ShowStart();
    position = 0;
    delayElapsed = 0;
    complete = false;
    playing = false;
}

void TweenCore::Complete() {
    if (complete) return;
    // The total is infinite here, so Seek could not reach the end; one loop's end values are
    // applied directly instead.
    if (Infinite()) {
        if (!started && TargetAlive()) {
            started = true;
            Startup();
        }
        ApplyAt(duration, true);
        complete = true;
        FireComplete();
        return;
    }
    Seek(LoopsDuration());
}

void TweenCore::FireComplete() {
    if (!onComplete) return;
    auto callback = onComplete;  // the callback may replace or kill this tween
    callback();
}

// ---- sequences ----

bool SequenceCore::Tied() const {
    return linked || std::any_of(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.tween && e.tween->Tied(); });
}

// The sequence's own link decides first. Without one, a single living tied child keeps it running,
// and a sequence with no tied children counts as alive.
bool SequenceCore::TargetAlive() const {
    if (linked && target.GetObject() == nullptr) return false;
    bool anyTied = false;
    for (const Entry& e : entries) {
        if (!e.tween || !e.tween->Tied()) continue;
        anyTied = true;
        if (e.tween->TargetAlive()) return true;
    }
    return !anyTied || linked;
}

bool SequenceCore::IsOn(const Object& o) const {
    return TweenCore::IsOn(o) || std::any_of(entries.begin(), entries.end(),
                                             [&o](const Entry& e) { return e.tween && e.tween->IsOn(o); });
}

void SequenceCore::ForEachNested(const std::function<void(TweenCore&)>& fn) {
    for (Entry& e : entries)
        if (e.tween) {
            fn(*e.tween);
            e.tween->ForEachNested(fn);
        }
}

// Setting parent sends controls to the sequence, and touched closes a nested sequence to further
// building. The child's length is measured once, here. Entries stay in the order added and are not
// sorted by start.
void SequenceCore::Add(double start, std::unique_ptr<TweenCore> tween) {
    tween->parent = this;
    tween->touched = true;
    lastTweenStart = start;
    duration = static_cast<float>(std::max<double>(duration, start + tween->Span()));
    entries.push_back({start, std::move(tween), nullptr, false});
}

void SequenceCore::AddCallback(double start, std::function<void()> callback) {
    duration = static_cast<float>(std::max<double>(duration, start));
    entries.push_back({start, nullptr, std::move(callback), false});
}

void SequenceCore::ApplyAt(double pos, bool atEnd) {
    int loop = 0;
    double local = duration;
    if (!atEnd && duration > 0) {
        loop = static_cast<int>(std::floor(pos / duration));
        local = pos - static_cast<double>(loop) * duration;
    } else if (atEnd) {
        loop = Infinite() ? 0 : loops - 1;
    }
    bool mirrored = loopType == LoopType::Yoyo && loop % 2 == 1;
    // A Yoyo timeline turns round in place and needs no wrap. However many loops one step skips,
    // the wrap is done once.
    if (loopType == LoopType::Restart && loop != lastLoop_) {
        // The loop wrapped: finish the one that ended, then start over from the start values.
        Goto(duration);
        if (killed) return;
        Goto(0);
        if (killed) return;
    }
    lastLoop_ = loop;
    // With a duration of 2, position 2.5 is loop 1 with local 0.5; a mirrored loop places the
    // timeline at 1.5. The ease then bends the whole timeline, not the single children.
    double t = mirrored ? duration - local : local;
    if (duration > 0) t = static_cast<double>(Evaluate(ease, static_cast<float>(t / duration))) * duration;
    Goto(t);
}

void SequenceCore::ShowStart() {
    Goto(0);
    // Matches the loop at position 0, so a replay does not begin with a wrap.
    lastLoop_ = 0;
}

void SequenceCore::Goto(double t) {
    // Standing still counts as forward, so a callback at 0 fires on the first Goto(0).
    bool forward = t >= lastTime_;
    lastTime_ = t;
    auto visit = [&](Entry& e) {
        if (e.callback) {
            // A callback at 1 s fires on the step from 0.9 to 1.05 and not again at 1.2; a step
            // back to 0.5 rearms it.
            if (forward && !e.fired && t + kEndEpsilon >= e.start) {
                e.fired = true;
                auto callback = e.callback;
                callback();
            } else if (!forward && t + kEndEpsilon < e.start) {
                e.fired = false;
            }
        } else if (e.tween) {
            SeekChild(*e.tween, t - e.start);
        }
    };
    // Forward in timeline order and backward in reverse, so that where children overlap on
    // one property the later one wins going forward and the earlier one's start wins going back.
    if (forward) {
        for (std::size_t i = 0; i < entries.size() && !killed; ++i) visit(entries[i]);
    } else {
        for (std::size_t i = entries.size(); i-- > 0 && !killed;) visit(entries[i]);
    }
}

void SequenceCore::SeekChild(TweenCore& child, double local) {
    double p = local - child.delay;
    if (p < 0 && !child.started) return;
    p = std::clamp(p, 0.0, child.LoopsDuration());
    // Children that sit still are not re-applied, so a finished child does not overwrite
    // one that is running on the same property.
    if (child.started && child.position == p && (p > 0 || !child.complete)) return;
    child.Seek(p);
}

// ---- the world ----

std::shared_ptr<TweenWorld> TweenWorld::Get(bool install) {
    std::weak_ptr<TweenWorld>& current = CurrentWorld();
    if (auto w = current.lock()) return w;
    if (!install) return nullptr;
    auto w = std::make_shared<TweenWorld>();
    current = w;
    // The system owns the world, so Engine::Reset (which drops systems) drops every tween too.
    Engine::Get().AddSystem(Phase::AfterUpdate, "tweens", [w] { w->Update(); });
    return w;
}

TweenCore* TweenWorld::Find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() ? it->second : nullptr;
}

Tween TweenWorld::Add(std::unique_ptr<TweenCore> tween) {
    static std::uint64_t nextId = 1;  // never reused, also across worlds: old handles stay dead
    tween->id = nextId++;
    // The index keeps a raw pointer, which holds because records live on the heap and do not move
    // when the vector grows.
    byId_[tween->id] = tween.get();
    Tween handle(tween->id);
    tweens.push_back(std::move(tween));
    return handle;
}

std::unique_ptr<TweenCore> TweenWorld::Detach(TweenCore& tween) {
    // The slot is left null and not erased, because this can run inside a callback while Update is
    // walking the vector by index.
    for (auto& slot : tweens)
        if (slot.get() == &tween) return std::move(slot);
    return nullptr;
}

void TweenWorld::Kill(TweenCore& tween, bool complete) {
    if (tween.killed) return;
    if (complete && !tween.complete) {
        tween.Complete();
        if (tween.killed) return;  // its callback killed it already
    }
    // The record is only marked, since callers up the stack may still be using it. Its id goes at
    // once, so handles read as inactive from here on.
    tween.killed = true;
    tween.playing = false;
    Forget(tween);
}

void TweenWorld::Forget(TweenCore& tween) {
    byId_.erase(tween.id);
    // Children's ids go with the sequence, or Find would later return pointers to freed records.
    tween.ForEachNested([this](TweenCore& nested) { byId_.erase(nested.id); });
}

void TweenWorld::Update() {
    float dt = Time::deltaTime();
    float unscaledDt = Time::unscaledDeltaTime();
    // Tweens made during this pass (by callbacks) wait for the next frame.
    std::size_t n = tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Indexed afresh on each turn, because a callback that makes a tween can reallocate the
        // vector.
        TweenCore* t = tweens[i].get();
        if (t == nullptr || t->killed) continue;
        // Checked before the step, so a tween whose object was destroyed ends without writing
        // values or calling OnComplete.
        if (!t->TargetAlive()) {
            Kill(*t, false);
            continue;
        }
        t->Advance(t->unscaled ? unscaledDt : dt);
        if (!t->killed && t->complete && t->autoKill) Kill(*t, false);
    }
    std::erase_if(tweens, [](const std::unique_ptr<TweenCore>& t) { return t == nullptr || t->killed; });
}

// A sequence counts as one, whatever it holds. Paused tweens and completed ones that were kept
// count too.
std::size_t TweenWorld::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(tweens.begin(), tweens.end(),
                                                  [](const auto& t) { return t != nullptr && !t->killed; }));
}

}  // namespace engine::detail
