#pragma once
// Staged routines: C++20 coroutines owned by a component.
//
//     Routine Flash() {
//         co_await WaitSeconds{0.5f};       // game clock (stops while timeScale is 0)
//         co_await WaitRealtime{1.0f};      // real clock
//         co_await NextFrame();
//         co_await EndOfFrame();
//         co_await WaitUntil([&] { return ready; });
//         co_await other;                   // a RoutineHandle: until that routine ends
//     }
//     StartCoroutine(Flash());
//
// A routine runs synchronously up to its first wait when started. Resumes happen in the
// frame's routine phase (end-of-frame waits in the end-of-frame phase), on the same timeline
// as scheduled calls. A routine stops when its owner is destroyed or its object deactivated.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Routine {
public:
    struct promise_type {
        std::uint64_t id = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();  // never started
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// Identifies a started routine; awaiting it waits until it ends (at once if it has).
struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsRunning() const;
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const {}
};

namespace detail {
enum class WaitKind : std::uint8_t { GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };
void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until);
}  // namespace detail

struct WaitSeconds {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::GameSeconds, seconds, nullptr);
    }
    void await_resume() const {}
};

struct WaitRealtime {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::RealSeconds, seconds, nullptr);
    }
    void await_resume() const {}
};

struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::NextFrame, 0, nullptr); }
    void await_resume() const {}
};

struct EndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::EndOfFrame, 0, nullptr); }
    void await_resume() const {}
};

// Checked once per frame in the routine phase; ready at once when it already holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::Until, 0, condition); }
    void await_resume() const {}
};

}  // namespace engine
