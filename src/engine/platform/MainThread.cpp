/*
 * Holds work from any thread in one mutex-guarded queue and runs it in batches on the thread that
 * drains it. Posts append items under the lock; a drain moves the due ones into a local batch,
 * leaves the rest queued, releases the lock and only then calls them. Named messages travel the
 * same way, as a post whose target object and methods are looked up at delivery rather than at
 * sending. Delays become due times on the real clock, which posts from other threads leave for the
 * next drain to read.
 */
#include "engine/platform/MainThread.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Item {
    std::uint64_t sequence = 0;
    std::function<void()> fn;
    bool delayed = false;
    double delay = 0;      // [seconds, real clock]
    bool stamped = false;  // `due` is known
    double due = 0;        // [seconds, real clock]
};

struct QueueState {
    std::mutex mutex;
    std::vector<Item> items;
    std::uint64_t nextSequence = 1;
    std::thread::id mainThread;
    bool bound = false;
};

// Built on first use, so a post made during static initialisation finds a ready queue.
QueueState& State() {
    static QueueState state;
    return state;
}

// The sequence number is taken under the same lock as the push, so numbers follow queue order.
void Enqueue(Item item) {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    item.sequence = s.nextSequence++;
    s.items.push_back(std::move(item));
}

void Run(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string("MainThread: a posted call threw: ") + e.what(), "");
    } catch (...) {
        Log::Exception("MainThread: a posted call threw a non-standard exception", "");
    }
}

void Deliver(const std::string& objectName, const std::string& methodName, const std::string& argument) {
    GameObject* target = Engine::Get().Find(objectName);
    if (target == nullptr) {
        Log::Warning("SendMessage: no active object named '" + objectName + "' to receive " + methodName);
        return;
    }
    // A receiver may add or destroy components; walk a snapshot of handles.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components()) receivers.emplace_back(c.get());
    bool delivered = false;
    for (const Ref<Component>& r : receivers) {
        Component* c = r.get();
        // An earlier receiver may have removed this one, so each handle is checked again just
        // before its turn.
        if (c == nullptr || c->IsDestroyRequested()) continue;
        const ComponentType& type = c->Type();
        if (const auto* withArgument = type.FindStringMethod(methodName)) {
            delivered = true;
            (*withArgument)(*c, argument);
        } else if (const auto* plain = type.FindMethod(methodName)) {
            delivered = true;
            (*plain)(*c);
        }
    }
    if (!delivered)
        Log::Warning("SendMessage: no component of '" + objectName + "' has a method " + methodName);
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    if (!fn) return;
    Item item;
    item.fn = std::move(fn);
    Enqueue(std::move(item));
}

void MainThread::PostDelayed(double realSeconds, std::function<void()> fn) {
    if (!fn) return;
    Item item;
    item.fn = std::move(fn);
    item.delayed = true;
    // Negative delays become 0, which still waits for a drain and runs after that drain's plain
    // posts.
    item.delay = std::max(0.0, realSeconds);
    // IsMainThread takes and releases the queue's mutex itself, so it must finish before Enqueue
    // locks that same non-recursive mutex.
    if (IsMainThread()) {
        item.stamped = true;
        item.due = Time::unscaledTime() + item.delay;
    }
    Enqueue(std::move(item));
}

void MainThread::SendMessage(std::string objectName, std::string methodName, std::string argument) {
    Post([o = std::move(objectName), m = std::move(methodName), a = std::move(argument)] {
        Deliver(o, m, a);
    });
}

void MainThread::Drain() {
    QueueState& s = State();
    const double now = Time::unscaledTime();
    std::vector<Item> ready;
    {
        std::lock_guard lock(s.mutex);
        if (!s.bound) {
            s.mainThread = std::this_thread::get_id();
            s.bound = true;
        }
        std::vector<Item> waiting;
        for (Item& item : s.items) {
            // Posted off the main thread or before one was bound, so its delay starts here: 0.5 s
            // first seen at 10.0 falls due at 10.5.
            if (item.delayed && !item.stamped) {
                item.stamped = true;
                item.due = now + item.delay;
            }
            // The epsilon keeps summed frame deltas from delaying an answer by a whole frame.
            if (!item.delayed || item.due <= now + 1e-9)
                ready.push_back(std::move(item));
            else
                waiting.push_back(std::move(item));
        }
        s.items = std::move(waiting);
    }
    // Plain posts first, in posting order; then delayed ones by due time.
    std::stable_sort(ready.begin(), ready.end(), [](const Item& a, const Item& b) {
        // Plain posts sort as minus infinity. With #1 due at 5.2, #2 plain and #3 due at 5.1, the
        // order is 2, 3, 1; equal due times fall back to posting order.
        double da = a.delayed ? a.due : -std::numeric_limits<double>::infinity();
        double db = b.delayed ? b.due : -std::numeric_limits<double>::infinity();
        return da != db ? da < db : a.sequence < b.sequence;
    });
    // The lock is released by now, so these calls may post, and a Clear made by one of them no
    // longer reaches this batch.
    for (const Item& item : ready) Run(item.fn);
}

void MainThread::Clear() {
    QueueState& s = State();
    std::vector<Item> dropped;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.items);
    }
    // Destroyed outside the lock: captured state may post from its destructor.
}

std::size_t MainThread::PendingCount() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    return s.items.size();
}

void MainThread::BindToCurrentThread() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    s.bound = true;
}

// False on every thread until one is bound, so a delayed post made before then is stamped by a
// drain.
bool MainThread::IsMainThread() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    return s.bound && s.mainThread == std::this_thread::get_id();
}

}  // namespace engine
