#pragma once
// Liveness of engine objects.
//
// Every GameObject and Component owns a slot in one process-wide handle table. A `Ref<T>`
// stores the slot index and the generation it was given; when the object is destroyed the
// slot's generation moves on, so every Ref to it reads as empty from then on instead of
// dangling. "Live" means exactly this in the whole game: `if (ref)`.
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

struct Handle {
    std::uint32_t index = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class Object;

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle handle() const { return handle_; }
    // True from Destroy() until the object is actually gone at the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Inline: every Ref read goes through it, tens of millions of times in a long game.
    static Object* Resolve(Handle h) {
        if (h.index == 0 || h.index >= slotCount_) return nullptr;
        const detail::HandleSlot& slot = slots_[h.index];
        return slot.generation == h.generation ? slot.object : nullptr;
    }
    static std::size_t LiveCount();

private:
    friend class Engine;
    // The handle table's slots, kept in plain statics so that a read needs no guard; the table
    // itself (Object.cpp) owns the storage and refreshes these whenever it grows.
    static inline const detail::HandleSlot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;
    Handle handle_;
    bool destroyRequested_ = false;
};

// Untyped reference; the typed wrapper below is what game code uses.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) : handle_(o != nullptr ? o->handle() : Handle{}) {}
    Object* GetObject() const { return Object::Resolve(handle_); }
    void SetObject(const Object* o) { handle_ = o != nullptr ? o->handle() : Handle{}; }
    bool IsSet() const { return handle_.index != 0; }  // set, though perhaps no longer live
    Handle handle() const { return handle_; }
    void Reset() { handle_ = {}; }

private:
    Handle handle_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}     // NOLINT(google-explicit-constructor)
    Ref(T* o) : RefBase(o) {}  // NOLINT(google-explicit-constructor)
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : RefBase(o.get()) {}  // NOLINT(google-explicit-constructor)

    // The object, or nullptr once it is destroyed. Only objects of type T are ever stored.
    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t{r.handle().index} << 32) | r.handle().generation);
    }
};
