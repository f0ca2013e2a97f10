#pragma once
// One timeline for staged routines and scheduled calls by name.
//
// Entries due on the game clock and on the real clock are kept in two queues ordered by
// (due time, order of scheduling). The routine phase runs every entry due at the frame's
// clock readings that was scheduled before the phase began; anything scheduled while it runs
// (a WaitSeconds{0}, an Invoke with no delay) waits for the next frame.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;

class Scheduler {
public:
    static Scheduler& Get();

    std::uint64_t Start(Component& owner, Routine routine);
    void Stop(std::uint64_t routineId);
    void StopRoutinesOf(const Component& owner);
    bool IsRunning(std::uint64_t routineId) const { return FindRoutine(routineId) != nullptr; }
    void AddWaiter(std::uint64_t routineId, Routine::Handle waiter);

    void Invoke(Component& owner, std::string_view method, double delay, std::optional<double> repeat);
    void CancelInvokes(const Component& owner, std::optional<std::string_view> method);
    bool IsInvoking(const Component& owner, std::optional<std::string_view> method) const;

    // Forget the owner entirely (it is being destroyed).
    void Forget(const Component& owner);

    // Called as the frame's clocks advance: fixes "now" for waits begun this frame and makes
    // last frame's NextFrame waits ready.
    void BeginFrame(double gameNow, double realNow);
    void RunDue(double gameNow, double realNow);
    void RunEndOfFrame();
    void Clear();

    std::size_t RoutineCount() const { return routineCount_; }
    std::size_t InvokeCount() const { return invokes_.size(); }

    void Suspend(Routine::Handle h, detail::WaitKind kind, double seconds, std::function<bool()> until);

private:
    struct RoutineState {
        std::uint64_t id = 0;  // 0: a free slot
        Routine::Handle handle;
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        std::uint64_t waitToken = 0;  // the pending wait that may resume it
        bool running = false;
        bool stopRequested = false;
        std::vector<std::uint64_t> waiters;  // by id: a waiter may be stopped (and freed) first
    };
    struct InvokeState {
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        std::string method;
        const ComponentType::MethodFn* fn = nullptr;
        std::optional<double> repeat;
    };
    struct Timed {
        double due;
        std::uint64_t seq;
        std::uint64_t routine;  // 0: an invoke, looked up by seq
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using Queue = std::priority_queue<Timed, std::vector<Timed>, std::greater<>>;

    void Resume(std::uint64_t routineId, std::uint64_t token);
    void RunInvoke(std::uint64_t seq, Queue& queue, double now);
    void Finish(std::uint64_t routineId);
    void RunQueue(Queue& queue, double now, std::uint64_t seqLimit);
    // A routine's id holds its slot in routines_ in the low 32 bits and a serial number above,
    // so ids are never reused and a resume finds its state by index, not by hashing.
    RoutineState* FindRoutine(std::uint64_t id) {
        auto slot = static_cast<std::size_t>(id & 0xFFFFFFFFu);
        return slot < routines_.size() && routines_[slot].id == id ? &routines_[slot] : nullptr;
    }
    const RoutineState* FindRoutine(std::uint64_t id) const {
        return const_cast<Scheduler*>(this)->FindRoutine(id);
    }

    std::uint64_t nextId_ = 1;
    std::uint64_t nextSeq_ = 1;
    std::vector<RoutineState> routines_;  // by slot; may grow while a routine runs
    std::vector<std::uint32_t> freeRoutineSlots_;
    std::size_t routineCount_ = 0;
    std::unordered_map<std::uint64_t, InvokeState> invokes_;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> routinesByOwner_;
    Queue game_, real_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> nextFrame_, readyNextFrame_,
        endOfFrame_;  // (routine, token)
    struct Until {
        std::uint64_t routine, token;
        std::function<bool()> condition;
    };
    std::vector<Until> until_;
    // Storage of the lists last run, reused for the next ones.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spareReady_;
    std::vector<Until> spareUntil_;
    // `list`'s entries, leaving it empty with a spare's storage.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> TakeReady(
        std::vector<std::pair<std::uint64_t, std::uint64_t>>& list);
    double gameNow_ = 0, realNow_ = 0;
};

}  // namespace engine
