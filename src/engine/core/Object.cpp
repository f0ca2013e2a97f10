#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Single-threaded by design: objects live on the main thread.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

// Never destroyed: objects held by other statics (template caches, class-wide slots) may be
// released during exit, after a plain static table would already be gone.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& slot = t.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.freeList.push_back(handle_.index);
    --t.live;
}

Object* Object::Resolve(Handle h) {
    if (h.index == 0) return nullptr;
    const HandleTable& t = Table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace engine
