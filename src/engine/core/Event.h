#pragma once
// The one multicast callback-list type. The owner raises it; subscribing returns a
// Connection that can remove itself (and does on destruction when kept as ScopedConnection).
// Raising works on a snapshot, so a callback may subscribe or unsubscribe while it runs;
// a callback removed during a raise is not called after its removal.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<bool> alive) : alive_(std::move(alive)) {}
    void Disconnect() {
        if (auto a = alive_.lock()) *a = false;
        alive_.reset();
    }
    bool Connected() const {
        auto a = alive_.lock();
        return a && *a;
    }

private:
    std::weak_ptr<bool> alive_;
};

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT(google-explicit-constructor)
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::move(o.c_)) { o.c_ = {}; }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::move(o.c_);
            o.c_ = {};
        }
        return *this;
    }
    ~ScopedConnection() { c_.Disconnect(); }

private:
    Connection c_;
};

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Connection Subscribe(Callback cb) {
        auto alive = std::make_shared<bool>(true);
        slots_.push_back({std::move(cb), alive});
        return Connection(alive);
    }
    Connection operator+=(Callback cb) { return Subscribe(std::move(cb)); }

    void Invoke(Args... args) {
        Prune();
        auto snapshot = slots_;
        for (auto& s : snapshot)
            if (*s.alive) s.callback(args...);
    }
    void operator()(Args... args) { Invoke(args...); }

    void Clear() {
        for (auto& s : slots_) *s.alive = false;
        slots_.clear();
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += *s.alive ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Slot {
        Callback callback;
        std::shared_ptr<bool> alive;
    };
    void Prune() {
        std::erase_if(slots_, [](const Slot& s) { return !*s.alive; });
    }
    std::vector<Slot> slots_;
};

}  // namespace engine
