/*
 * Turns calls on handles into changes on tween records. A call looks its id up in the current
 * world; when the tween has ended nothing is found, and the call returns a default or the
 * unchanged handle. Setters write straight into the record for a later pass to read, while
 * controls first check that the tween is top level. The sequence methods also check that building
 * is still open, then move a tween out of the world's run list and hand its ownership to the
 * sequence.
 */
#include "engine/tween/Tween.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"

namespace engine {

using detail::SequenceCore;
using detail::TweenCore;
using detail::TweenWorld;

namespace {

// The world is held for the length of the call: a callback run by it may reset the engine.
struct Found {
    std::shared_ptr<TweenWorld> world;
    TweenCore* tween = nullptr;
    explicit operator bool() const { return tween != nullptr; }
};

// Id 0 is what a default-constructed handle holds; ids handed out start at 1, so it never matches.
// A lookup does not create a world.
Found Lookup(std::uint64_t id) {
    Found f{TweenWorld::Get(false), nullptr};
    if (f.world && id != 0) f.tween = f.world->Find(id);
    return f;
}

// Controls act on top-level tweens only: a nested one runs on its sequence's timeline.
Found Controllable(std::uint64_t id, const char* what) {
    Found f = Lookup(id);
    if (f && f.tween->parent != nullptr) {
        Log::Warning(std::string("Tween ") + std::to_string(id) + ": " + what +
                     " ignored, the tween is inside a sequence; control the sequence instead");
        // With the pointer cleared the result tests false, so the caller skips its action.
        f.tween = nullptr;
    }
    return f;
}

}  // namespace

bool Tween::IsActive() const {
    return static_cast<bool>(Lookup(id_));
}

bool Tween::IsPlaying() const {
    Found f = Lookup(id_);
    if (!f) return false;
    // Seek moves a nested tween without looking at its playing flag, so the outermost sequence has
    // the answer.
    const TweenCore* t = f.tween;
    while (t->parent != nullptr) t = t->parent;
    return t->playing && !t->complete;
}

bool Tween::IsComplete() const {
    Found f = Lookup(id_);
    return f && f.tween->complete;
}

float Tween::Duration() const {
    Found f = Lookup(id_);
    return f ? f.tween->duration : 0.0f;
}

float Tween::Elapsed() const {
    Found f = Lookup(id_);
    return f ? static_cast<float>(f.tween->position) : 0.0f;
}

Tween Tween::SetEase(Ease ease) const {
    if (Found f = Lookup(id_)) f.tween->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (Found f = Lookup(id_)) {
        // Add has already counted the old delay into the sequence's length, so a later change
        // would no longer fit the timeline.
        if (f.tween->parent != nullptr)
            Log::Warning("Tween " + std::to_string(id_) +
                         ": SetDelay ignored, the tween is already placed in a sequence");
        else
            f.tween->delay = std::max(0.0f, seconds);
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (Found f = Lookup(id_)) {
        if (f.tween->parent != nullptr) {
            Log::Warning("Tween " + std::to_string(id_) +
                         ": SetLoops ignored, the tween is already placed in a sequence");
        } else if (loops == 0 || loops < -1) {
            // Infinite treats any negative count as forever, so -1 is the one negative let
            // through. A refused call keeps the earlier count and loop type.
            Log::Error("Tween " + std::to_string(id_) + ": SetLoops(" + std::to_string(loops) +
                       ") ignored; give a count of at least 1, or -1 for forever");
        } else {
            f.tween->loops = loops;
            f.tween->loopType = type;
        }
    }
    return *this;
}

Tween Tween::SetUpdate(bool unscaledTime) const {
    // The pass reads this flag on top-level tweens only; children follow the clock of their
    // sequence.
    if (Found f = Lookup(id_)) f.tween->unscaled = unscaledTime;
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const {
    if (Found f = Lookup(id_)) f.tween->autoKill = autoKill;
    return *this;
}

Tween Tween::SetTarget(const Object& target) const {
    if (Found f = Lookup(id_)) {
        f.tween->target.SetObject(&target);
        // TargetAlive and IsOn look at the target only when linked is set, so the two change
        // together.
        f.tween->linked = true;
    }
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (Found f = Lookup(id_)) f.tween->onComplete = std::move(callback);
    return *this;
}

void Tween::Play() const {
    // Advance returns early while complete is set, so a finished tween that was kept needs
    // Restart, or Rewind first, to move again.
    if (Found f = Controllable(id_, "Play")) f.tween->playing = true;
}

void Tween::Pause() const {
    if (Found f = Controllable(id_, "Pause")) f.tween->playing = false;
}

void Tween::Rewind() const {
    if (Found f = Controllable(id_, "Rewind")) f.tween->Rewind();
}

void Tween::Restart() const {
    if (Found f = Controllable(id_, "Restart")) {
        f.tween->Rewind();
        // Rewind clears playing, so it has to be set afterwards.
        f.tween->playing = true;
    }
}

void Tween::Complete() const {
    if (Found f = Controllable(id_, "Complete")) {
        f.tween->Complete();
        // OnComplete has run by now and may have killed or rewound the tween, so its flags are
        // read afresh. A killed record stays in memory until the end of a pass, which keeps these
        // reads valid.
        if (!f.tween->killed && f.tween->complete && f.tween->autoKill) f.world->Kill(*f.tween, false);
    }
}

void Tween::Kill(bool complete) const {
    if (Found f = Controllable(id_, "Kill")) f.world->Kill(*f.tween, complete);
}

WaitUntil Tween::WaitForCompletion() const {
    // The lambda holds a handle and not a record pointer, so it may outlive the tween: an id that
    // is gone reads as inactive and ends the wait. IsComplete covers tweens kept by
    // SetAutoKill(false), which stay active.
    Tween self = *this;
    return WaitUntil{[self] { return !self.IsActive() || self.IsComplete(); }};
}

// ---- sequences ----

namespace {

struct SequenceBuild {
    Found found;
    SequenceCore* sequence = nullptr;
};

// Leaves sequence null when nothing may be added: silently if the id is inactive or no sequence,
// with an error if it was touched. Advance sets touched even during a delay, so a delayed sequence
// closes on its first pass too.
SequenceBuild Building(std::uint64_t id, const char* what) {
    SequenceBuild b{Lookup(id), nullptr};
    if (!b.found) return b;
    auto* s = dynamic_cast<SequenceCore*>(b.found.tween);
    if (s == nullptr) return b;
    if (s->touched) {
        Log::Error("Sequence " + std::to_string(id) + ": " + what +
                   " refused, the sequence has begun playing or is inside another sequence; build sequences "
                   "completely before their first frame");
        return b;
    }
    b.sequence = s;
    return b;
}

// Takes `tween` out of the run list for nesting, or explains why it cannot be.
std::unique_ptr<TweenCore> Nestable(TweenWorld& world, const SequenceCore& sequence, Tween tween) {
    TweenCore* t = world.Find(tween.id());
    std::string where = "Sequence " + std::to_string(sequence.id) + ": ";
    if (t == nullptr) {
        Log::Warning(where + "tween " + std::to_string(tween.id()) +
                     " is no longer active and was not added");
        return nullptr;
    }
    if (t == &sequence || t->parent != nullptr || t->touched) {
        Log::Error(where + "tween " + std::to_string(tween.id()) +
                   " was not added: it is already playing or in a sequence, or is the sequence itself");
        return nullptr;
    }
    // Span counts an endless tween as no longer than its delay, so the count must become 1 before
    // Add measures it.
    if (t->Infinite()) {
        Log::Warning(where + "tween " + std::to_string(tween.id()) +
                     " loops forever; it plays once in the sequence");
        t->loops = 1;
    }
    // Detaching comes last, so a refused tween stays in the run list and plays on its own. The id
    // stays indexed, so the handle still finds the tween after nesting.
    return world.Detach(*t);
}

}  // namespace

// The start is the current duration: a 0.5 s tween with a 0.2 s delay appended to a 1 s sequence
// starts at 1 and stretches it to 1.7 s.
Sequence Sequence::Append(Tween tween) const {
    SequenceBuild b = Building(id_, "Append");
    if (b.sequence == nullptr) return *this;
    if (auto t = Nestable(*b.found.world, *b.sequence, tween))
        b.sequence->Add(b.sequence->duration, std::move(t));
    return *this;
}

// Intervals and callbacks do not move lastTweenStart, so a Join after AppendInterval still lines
// up with the tween before the interval. After Insert it uses the inserted start.
Sequence Sequence::Join(Tween tween) const {
    SequenceBuild b = Building(id_, "Join");
    if (b.sequence == nullptr) return *this;
    if (auto t = Nestable(*b.found.world, *b.sequence, tween))
        b.sequence->Add(b.sequence->lastTweenStart, std::move(t));
    return *this;
}

// The length grows only if the tween ends past it: 1 s inserted at 0.5 into a 2 s sequence leaves
// it at 2 s.
Sequence Sequence::Insert(float atSeconds, Tween tween) const {
    SequenceBuild b = Building(id_, "Insert");
    if (b.sequence == nullptr) return *this;
    if (auto t = Nestable(*b.found.world, *b.sequence, tween))
        b.sequence->Add(std::max(0.0f, atSeconds), std::move(t));
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    SequenceBuild b = Building(id_, "AppendInterval");
    // An interval has no entry of its own; it only moves the end, where the next Append starts.
    if (b.sequence != nullptr) b.sequence->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    SequenceBuild b = Building(id_, "AppendCallback");
    // Takes no time, so a tween appended next has the same start; the callback's entry comes first
    // and runs first going forward.
    if (b.sequence != nullptr) b.sequence->AddCallback(b.sequence->duration, std::move(callback));
    return *this;
}

}  // namespace engine
