/*
 * Runs coroutines and calls by method name as the frame's clocks advance. A timed or frame wait
 * puts a fresh token both in the routine's state and in a queue or list entry; Resume goes on only
 * while the two match, so stale entries are skipped when reached instead of being searched for.
 * Scheduled calls work alike: the queue holds a sequence number, and a map holds the call.
 * BeginFrame has to precede RunDue in a frame, because it readies the next-frame waits. When a
 * routine ends, Finish frees it and resumes the routines awaiting it.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// A wait of t seconds is due once the clock is within this of start + t (clocks are doubles
// summed from float deltas).
constexpr double kEpsilon = 1e-6;
}  // namespace

Scheduler& Scheduler::Get() {
    static Scheduler scheduler;
    return scheduler;
}

// Rethrows the current exception to learn its type. Returning normally sends the coroutine to its
// final suspend, so Resume sees it as done and Finish wakes its waiters as after an ordinary end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("Routine failed: ") + e.what(), "");
    } catch (...) {
        Log::Exception("Routine failed with an unknown exception", "");
    }
}

bool RoutineHandle::IsRunning() const {
    return id != 0 && Scheduler::Get().IsRunning(id);
}
void RoutineHandle::await_suspend(Routine::Handle waiter) const {
    Scheduler::Get().AddWaiter(id, waiter);
}

void detail::Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
    Scheduler::Get().Suspend(h, kind, seconds, std::move(until));
}

std::uint64_t Scheduler::Start(Component& owner, Routine routine) {
    // From here the scheduler owns the frame; `routine` is left empty, so its destructor destroys
    // nothing.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    std::uint32_t slot = 0;
    if (!freeRoutineSlots_.empty()) {
        slot = freeRoutineSlots_.back();
        freeRoutineSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    // The first routine, in slot 0, gets id 0x100000000. The serial starts at 1, so an id is never
    // 0, the mark of a free slot.
    std::uint64_t id = (nextId_++ << 32) | slot;
    h.promise().id = id;
    routines_[slot] = RoutineState{id, h, Ref<Component>(&owner), &owner, 0, false, false, {}};
    ++routineCount_;
    routinesByOwner_[&owner].push_back(id);
    // Token 0 skips the wait check, as there is no wait yet. The routine may end inside this call,
    // and the returned id then already reads as not running.
    Resume(id, 0);
    return id;
}

void Scheduler::Suspend(Routine::Handle h, detail::WaitKind kind, double seconds,
                        std::function<bool()> until) {
    std::uint64_t id = h.promise().id;
    RoutineState* r = FindRoutine(id);
    if (r == nullptr) return;
    // Waits and invokes share this counter, so entries due at the same time run in the order they
    // were scheduled, whichever kind they are.
    std::uint64_t token = nextSeq_++;
    r->waitToken = token;
    switch (kind) {
        case detail::WaitKind::GameSeconds:
            game_.push({gameNow_ + seconds, token, id});
            break;
        case detail::WaitKind::RealSeconds:
            real_.push({realNow_ + seconds, token, id});
            break;
        case detail::WaitKind::NextFrame:
            nextFrame_.emplace_back(id, token);
            break;
        case detail::WaitKind::EndOfFrame:
            endOfFrame_.emplace_back(id, token);
            break;
        case detail::WaitKind::Until:
            until_.push_back({id, token, std::move(until)});
            break;
    }
}

void Scheduler::AddWaiter(std::uint64_t routineId, Routine::Handle waiter) {
    RoutineState* awaited = FindRoutine(routineId);
    if (awaited == nullptr) return;
    std::uint64_t waiterId = waiter.promise().id;
    RoutineState* w = FindRoutine(waiterId);
    if (w == nullptr) return;
    // This token goes into no queue, so only the end of the awaited routine can wake the waiter.
    // Replacing the old token also voids any earlier wait.
    w->waitToken = nextSeq_++;
    awaited->waiters.push_back(waiterId);
}

void Scheduler::Resume(std::uint64_t routineId, std::uint64_t token) {
    RoutineState* r = FindRoutine(routineId);
    if (r == nullptr) return;
    if (token != 0 && r->waitToken != token) return;  // superseded wait
    if (!r->owner) {
        Stop(routineId);
        return;
    }
    // Cleared before resuming so that an old entry cannot match; the next wait sets a new token.
    r->waitToken = 0;
    r->running = true;
    Routine::Handle h = r->handle;
    h.resume();
    // The slots may have moved while the routine ran (it may have started others).
    r = FindRoutine(routineId);
    if (r == nullptr) return;
    r->running = false;
    if (h.done() || r->stopRequested) Finish(routineId);
}

// Frees the routine's frame and slot, then resumes its waiters. The waiters are moved out first
// because the state is wiped, and they run last, when this id already reads as ended.
void Scheduler::Finish(std::uint64_t routineId) {
    RoutineState* r = FindRoutine(routineId);
    if (r == nullptr) return;
    std::vector<std::uint64_t> waiters = std::move(r->waiters);
    const Component* owner = r->ownerKey;
    r->handle.destroy();
    if ((r = FindRoutine(routineId)) != nullptr) {  // its frame's destructors may start others
        *r = RoutineState{};
        freeRoutineSlots_.push_back(static_cast<std::uint32_t>(routineId & 0xFFFFFFFFu));
        --routineCount_;
    }
    if (auto o = routinesByOwner_.find(owner); o != routinesByOwner_.end()) {
        std::erase(o->second, routineId);
        if (o->second.empty()) routinesByOwner_.erase(o);
    }
    for (std::uint64_t wid : waiters)
        if (const RoutineState* w = FindRoutine(wid)) Resume(wid, w->waitToken);
}

void Scheduler::Stop(std::uint64_t routineId) {
    RoutineState* r = FindRoutine(routineId);
    if (r == nullptr) return;
    // A running coroutine's frame cannot be destroyed under it, so the stop is only noted here;
    // Resume acts on it once control comes back.
    if (r->running) {
        r->stopRequested = true;  // destroyed when it next suspends
        return;
    }
    r->waiters.clear();  // a stopped routine never resumes those awaiting it
    Finish(routineId);
}

void Scheduler::StopRoutinesOf(const Component& owner) {
    auto o = routinesByOwner_.find(&owner);
    if (o == routinesByOwner_.end()) return;
    // A copy, because Finish erases from the owner's list, and may erase the list itself, while
    // the ids are being walked.
    std::vector<std::uint64_t> ids = o->second;
    for (std::uint64_t id : ids) Stop(id);
}

void Scheduler::Invoke(Component& owner, std::string_view method, double delay,
                       std::optional<double> repeat) {
    // The name is looked up now, not when the call is due, so an unknown one is reported at once
    // and nothing is scheduled.
    const ComponentType::MethodFn* fn = owner.Type().FindMethod(method);
    if (fn == nullptr) {
        Log::Error("Trying to Invoke method: " + owner.Type().Name() + "." + std::string(method) +
                   " couldn't be called.");
        return;
    }
    std::uint64_t seq = nextSeq_++;
    invokes_[seq] = InvokeState{Ref<Component>(&owner), &owner, std::string(method), fn, repeat};
    // Routine 0 marks the entry as an invoke. A negative delay counts as 0.
    game_.push({gameNow_ + std::max(0.0, delay), seq, 0});
}

void Scheduler::CancelInvokes(const Component& owner, std::optional<std::string_view> method) {
    // Only the map entry goes; the queue entry stays until due, when RunInvoke finds no match and
    // drops it.
    std::erase_if(invokes_, [&](const auto& e) {
        return e.second.ownerKey == &owner && (!method || e.second.method == *method);
    });
}

bool Scheduler::IsInvoking(const Component& owner, std::optional<std::string_view> method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& e) {
        return e.second.ownerKey == &owner && e.second.owner && (!method || e.second.method == *method);
    });
}

// Both kinds of work are keyed by the component's address, so leftovers could be taken for those
// of a later component at the same address.
void Scheduler::Forget(const Component& owner) {
    StopRoutinesOf(owner);
    CancelInvokes(owner, std::nullopt);
}

void Scheduler::RunInvoke(std::uint64_t seq, Queue& queue, double now) {
    auto it = invokes_.find(seq);
    if (it == invokes_.end()) return;  // cancelled
    Component* owner = it->second.owner.get();
    if (owner == nullptr) {
        invokes_.erase(it);
        return;
    }
    const ComponentType::MethodFn* fn = it->second.fn;
    std::string method = it->second.method;  // for the report: the entry may be gone by then
    if (it->second.repeat) {
        // Keep the entry under a new sequence number, so a cancel from inside the call works.
        std::uint64_t next = nextSeq_++;
        // The floor keeps a zero or negative interval from setting the next due time at or before
        // this one.
        double interval = std::max(*it->second.repeat, 1e-4);
        invokes_[next] = std::move(it->second);
        // Erased by key, since the insertion above may have rehashed the map and made `it`
        // invalid.
        invokes_.erase(seq);
        // `now` is the time this call was due, not the frame's clock, so repeats do not drift: due
        // at 1.0 and run at 1.02 with interval 0.5, the next is due at 1.5.
        queue.push({now + interval, next, 0});
    } else {
        invokes_.erase(it);
    }
    // A throwing call is logged as an exception line and the frame goes on, as for routines.
    try {
        (*fn)(*owner);
    } catch (...) {
        std::string where = owner->Type().Name() + "." + method;
        std::string what = "an unknown exception";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Exception("Invoked " + where + " failed: " + what,
                       "at " + where + " on '" + owner->gameObject().Path() + "'");
    }
}

void Scheduler::RunQueue(Queue& queue, double now, std::uint64_t seqLimit) {
    std::vector<Timed> later;
    while (!queue.empty() && queue.top().due <= now + kEpsilon) {
        Timed t = queue.top();
        queue.pop();
        // Set aside until the loop ends; pushed back at once, it would be popped again forever. A
        // repeat that is several intervals late therefore runs once per phase.
        if (t.seq >= seqLimit) {
            later.push_back(t);
            continue;
        }
        if (t.routine != 0)
            Resume(t.routine, t.seq);
        else
            RunInvoke(t.seq, queue, t.due);
    }
    for (const Timed& t : later) queue.push(t);
}

void Scheduler::BeginFrame(double gameNow, double realNow) {
    gameNow_ = gameNow;
    realNow_ = realNow;
    // Waits begun after this point collect in nextFrame_ and stay there until the next BeginFrame.
    readyNextFrame_.insert(readyNextFrame_.end(), nextFrame_.begin(), nextFrame_.end());
    nextFrame_.clear();
}

void Scheduler::RunDue(double gameNow, double realNow) {
    gameNow_ = gameNow;
    realNow_ = realNow;
    // Read before anything resumes, so whatever is scheduled during this phase has a token or
    // number at or above it.
    std::uint64_t limit = nextSeq_;

    // The lists are swapped with kept spares, so their storage is not grown again every frame.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> frame = TakeReady(readyNextFrame_);
    for (auto [id, token] : frame) Resume(id, token);
    spareReady_ = std::move(frame);

    RunQueue(game_, gameNow, limit);
    RunQueue(real_, realNow, limit);

    std::vector<Until> until = std::move(spareUntil_);
    until.clear();
    // Walking a local list lets conditions and resumed routines add to until_ without upsetting
    // the loop.
    until.swap(until_);
    for (auto& u : until) {
        const RoutineState* r = FindRoutine(u.routine);
        if (r == nullptr || r->waitToken != u.token) continue;
        // A wait begun in this phase is kept without calling its condition.
        if (u.token < limit && u.condition())
            Resume(u.routine, u.token);
        else
            until_.push_back(std::move(u));
    }
    spareUntil_ = std::move(until);
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> Scheduler::TakeReady(
    std::vector<std::pair<std::uint64_t, std::uint64_t>>& list) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken = std::move(spareReady_);
    // Without this, the entries of the last run would be swapped into `list` and tried again.
    taken.clear();
    taken.swap(list);
    return taken;
}

void Scheduler::RunEndOfFrame() {
    // Waits added while these run land in the emptied endOfFrame_ and are served by the next call.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> frame = TakeReady(endOfFrame_);
    for (auto [id, token] : frame) Resume(id, token);
    spareReady_ = std::move(frame);
}

void Scheduler::Clear() {
    for (std::size_t slot = 0; slot < routines_.size(); ++slot) {
        if (routines_[slot].id == 0) continue;
        Routine::Handle h = routines_[slot].handle;
        // Reset before the destroy, so code run by the frame's destructors no longer finds this
        // routine.
        routines_[slot] = RoutineState{};
        h.destroy();
    }
    routines_.clear();
    freeRoutineSlots_.clear();
    routineCount_ = 0;
    routinesByOwner_.clear();
    invokes_.clear();
    game_ = {};
    real_ = {};
    nextFrame_.clear();
    readyNextFrame_.clear();
    endOfFrame_.clear();
    until_.clear();
    // nextId_ and nextSeq_ keep counting, so ids held from before cannot match a new routine.
    gameNow_ = realNow_ = 0;
}

}  // namespace engine
